#pragma once

#include "DatabaseNaming.h"
#include "DatabaseProbe.h"
#include "DatabaseServer.h"
#include "Literals.h"
#include "SecretText.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QThread;
class QTimer;
class ProbeWorker;

// One run of the database test: attaches to the aliases' connection strings at once, each on a
// thread of its own that touches no widget and no file, and reports each answer on the
// user-interface thread as it arrives. The first alias of each server goes ahead of the others
// on that server, which follow when it has answered or a second later at the latest. A password
// is asked when a server refuses the login, one question at a time, at most once per server and
// run, and goes to that server only: an alias on a server without one is tried without a
// password. The passwords are kept only in memory and overwritten when the run ends.
class DatabaseTestRun : public QObject
{
    Q_OBJECT

public:
    using ProbeFactory = std::function<std::unique_ptr<DatabaseProbe>()>;
    // Asked on the user-interface thread with the server's name for the user (see
    // DatabaseServer::name); nothing when the user declines.
    using PasswordPrompt = std::function<std::optional<SecretText>(const QString& server)>;

    // The user every alias is registered with.
    static QString user() { return QLatin1String(SystemUser); }

    DatabaseTestRun(QList<AliasConnection> targets, ProbeFactory factory,
                    PasswordPrompt askPassword, int timeoutSeconds = 5, QObject* parent = nullptr);
    ~DatabaseTestRun() override;

    const QList<AliasConnection>& targets() const { return m_targets; }
    bool isRunning() const { return m_running; }
    // Whether a password is still held in memory.
    bool holdsPasswords() const { return !m_passwords.empty(); }
    // Overwrites and drops every password; the end of the run does so by itself.
    void forgetPasswords();

    // Worker threads of all runs that have not ended yet, abandoned ones included.
    static int workerThreads();

    void start();
    // Stops the run at once; the attaches under way are abandoned and their answers ignored.
    void cancel();

Q_SIGNALS:
    void aliasStarted(int index);
    void aliasFinished(int index, const ProbeResult& result);
    void finished(bool cancelled);

private:
    struct Attach
    {
        QTimer* watchdog = nullptr;
        ProbeWorker* worker = nullptr; // the attach under way, if any
        int attempt = 0;               // answers of earlier attempts are ignored
        bool withPassword = false;     // the attach under way carries its server's password
        bool done = false;
        ProbeResult refused; // kept while its server's question is open
    };
    struct Worker
    {
        QThread* thread;
        ProbeWorker* worker;
        bool abandoned = false;
    };

    DatabaseServer serverOf(int index) const;
    DatabaseServer firstWritingOf(const DatabaseServer& server) const;
    void dispatch(int index);
    void onProbed(int index, int attempt, const ProbeResult& result);
    void onWatchdog(int index);
    void onHeadStart();
    void askWaitingServers();
    void settle(int index, const ProbeResult& result);
    void end(bool cancelled);
    void abandon(Attach& attach);
    void onThreadFinished(QThread* thread);

    QList<AliasConnection> m_targets;
    ProbeFactory m_factory;
    PasswordPrompt m_askPassword;
    int m_timeoutSeconds;
    std::vector<Attach> m_attaches; // one per target, in alias order
    std::vector<Worker> m_workers;  // threads not yet ended, abandoned ones included
    QTimer* m_headStart;
    // By server: the aliases that wait for the first alias of their server to answer.
    std::map<QString, QList<int>> m_followers;
    bool m_running = false;
    int m_open = 0; // aliases without an answer yet
    QString m_defaultPort = QStringLiteral("3050");
    std::map<QString, SecretText> m_passwords; // by DatabaseServer::key
    QSet<QString> m_asked;                     // servers asked, or waiting to be, in this run
    QSet<QString> m_declined;
    QList<DatabaseServer> m_questions;       // servers waiting for their question, in order
    std::map<QString, QList<int>> m_waiting; // aliases refused while their server is asked
    bool m_asking = false;
};

// Runs one attach on a thread of its own and hands its answer back.
class ProbeWorker : public QObject
{
    Q_OBJECT

public:
    ProbeWorker(std::unique_ptr<DatabaseProbe> probe, const QString& connection,
                SecretText password, int timeoutSeconds);

    // Runs on the attach's thread.
    void run();

Q_SIGNALS:
    void probed(const ProbeResult& result);

private:
    std::unique_ptr<DatabaseProbe> m_probe;
    QString m_connection;
    SecretText m_password;
    int m_timeoutSeconds;
};
