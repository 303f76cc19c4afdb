#pragma once

#include "DatabaseNaming.h"
#include "Literals.h"
#include "DatabaseProbe.h"
#include "DatabaseServer.h"
#include "SecretText.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QThread;
class ProbeWorker;

// One run of the database test: attaches to each alias's connection string in turn on a worker
// thread that touches no widget and no file, and reports back on the user-interface thread.
// A password is asked when a server refuses the login, at most once per server and run, and
// goes to that server only: an alias on a server without one is tried without a password. The
// passwords are kept only in memory and overwritten when the run ends.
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
                    PasswordPrompt askPassword, int timeoutSeconds = 5,
                    QObject* parent = nullptr);
    ~DatabaseTestRun() override;

    const QList<AliasConnection>& targets() const { return m_targets; }
    bool isRunning() const { return m_current >= 0; }
    // Whether a password is still held in memory.
    bool holdsPasswords() const { return !m_passwords.empty(); }
    // Overwrites and drops every password; the end of the run does so by itself.
    void forgetPasswords();

    // Worker threads of all runs that have not ended yet, abandoned ones included.
    static int workerThreads();

    void start();
    // Stops the run at once; an attach under way is abandoned and its answer ignored.
    void cancel();

Q_SIGNALS:
    void aliasStarted(int index);
    void aliasFinished(int index, const ProbeResult& result);
    void finished(bool cancelled);

private:
    void next();
    void dispatch(int index);
    DatabaseServer serverOf(int index) const;
    void onProbed(int index, const ProbeResult& result);
    void onWatchdog();
    void startWorker();
    void abandonWorker();

    QList<AliasConnection> m_targets;
    ProbeFactory m_factory;
    PasswordPrompt m_askPassword;
    int m_timeoutSeconds;
    QThread* m_thread = nullptr;
    ProbeWorker* m_worker = nullptr;
    QTimer m_watchdog;
    int m_current = -1;
    int m_next = 0;
    QString m_defaultPort = QStringLiteral("3050");
    std::map<QString, SecretText> m_passwords; // by DatabaseServer::key
    QSet<QString> m_asked;                     // servers asked in this run
};

// Lives on the worker thread; one attach per request.
class ProbeWorker : public QObject
{
    Q_OBJECT

public:
    explicit ProbeWorker(std::unique_ptr<DatabaseProbe> probe) : m_probe(std::move(probe)) {}

    void probe(int index, const QString& connection, const QString& user,
               const QString& password, int timeoutSeconds);

Q_SIGNALS:
    void probed(int index, const ProbeResult& result);

private:
    std::unique_ptr<DatabaseProbe> m_probe;
};
