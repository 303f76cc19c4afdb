#pragma once

// What the "Test GDB" tests share: the dialog on real Firebird, the double that answers its
// questions, a probe double that records and holds attaches, and an injected stall for the
// watchdog.

#include "DatabaseTestDialog.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QTimer>
#include <QWaitCondition>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

constexpr int AttachTimeout = 5;

inline std::unique_ptr<DatabaseTestDialog> openDialog(const QList<AliasConnection>& targets,
                                                      int timeout = AttachTimeout)
{
    auto dialog = std::make_unique<DatabaseTestDialog>(
        targets, [] { return makeFirebirdProbe(); }, nullptr, timeout);
    dialog->show();
    return dialog;
}

// Two servers, each written two ways, and a file on this machine that needs no password.
const QString SysA = QStringLiteral("dbserver:/db/POSSYS.FDB");
const QString HisB = QStringLiteral("10.0.0.5/3051:D:\\Db\\POSHIS.FDB");
const QString AppA = QStringLiteral("DBSERVER/3050:/db/POSAPP.FDB");
const QString StkB = QStringLiteral("10.0.0.5/03051:D:\\Db\\POSSTK.FDB");
const QString TmpLocal = QStringLiteral("/opt/pos/Db/ZorvTmp.FDB");

// The five aliases on those connections, in alias order.
inline QList<AliasConnection> fiveAliases()
{
    return {{QStringLiteral("POSSYS"), SysA},
            {QStringLiteral("POSHIS"), HisB},
            {QStringLiteral("POSAPP"), AppA},
            {QStringLiteral("POSSTK"), StkB},
            {QStringLiteral("POSTMP"), TmpLocal}};
}

// The question the password of SYSDBA on `server` is asked with.
inline QString passwordQuestion(const QString& server)
{
    return QStringLiteral("The Firebird server on %1 asks for the password of SYSDBA.\n"
                          "It goes to that server only, is used for this test only and is never "
                          "stored.")
        .arg(server);
}

// An attach that hangs where the client's own time-out does not reach (a stalled disk): the
// probe blocks until released.
class StalledProbe : public DatabaseProbe
{
public:
    explicit StalledProbe(QSemaphore* release) : m_release(release) {}
    ProbeResult probe(const QString&, const QString&, const QString&, int) override
    {
        m_release->acquire();
        ProbeResult late;
        late.ok = true;
        return late;
    }

private:
    QSemaphore* m_release;
};

// What the probe doubles of one test saw, and how the servers behind them answer.
class AttachLog
{
public:
    // The password each connection's server takes; any other connection takes none.
    QHash<QString, QString> passwords;

    // Holds each attach to `connection` (only those carrying `password`, when one is named)
    // until it is let go.
    void hold(const QString& connection, const std::optional<QString>& password = std::nullopt)
    {
        const QMutexLocker lock(&m_mutex);
        m_holds.insert(connection, Hold{password, 0});
    }
    // Lets one held attach to `connection` go, now or when it comes.
    void letGo(const QString& connection)
    {
        const QMutexLocker lock(&m_mutex);
        ++m_holds[connection].permits;
        m_released.wakeAll();
    }
    // Lets every attach go, now and from now on.
    void letAllGo()
    {
        const QMutexLocker lock(&m_mutex);
        m_allGo = true;
        m_released.wakeAll();
    }

    // Records an attach, then waits while it is held.
    void attach(const QString& connection, const QString& user, const QString& password)
    {
        QMutexLocker lock(&m_mutex);
        m_attaches.append(connection + QLatin1Char('|') + user + QLatin1Char('|') + password);
        const auto hold = m_holds.constFind(connection);
        if (hold == m_holds.constEnd() || (hold->password && *hold->password != password))
            return;
        while (!m_allGo && m_holds[connection].permits == 0)
            m_released.wait(&m_mutex);
        if (!m_allGo)
            --m_holds[connection].permits;
    }
    // "connection|user|password", one per attach in the order they came.
    QStringList attaches() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_attaches;
    }
    // The same, grouped by connection in `order`; each connection's attaches stay in the order
    // they came, which is all that attaches made at once have in common from run to run.
    QStringList attachesByConnection(const QStringList& order) const
    {
        QStringList grouped = attaches();
        const auto rank = [&](const QString& attach) {
            return order.indexOf(attach.section(QLatin1Char('|'), 0, 0));
        };
        std::stable_sort(grouped.begin(), grouped.end(),
                         [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
        return grouped;
    }

private:
    struct Hold
    {
        std::optional<QString> password;
        int permits = 0;
    };
    mutable QMutex m_mutex;
    QWaitCondition m_released;
    QHash<QString, Hold> m_holds;
    bool m_allGo = false;
    QStringList m_attaches;
};

// A server double: records each attach in the log, waits while the log holds it, and answers as
// the log's passwords say. An answer that opens the database names its connection as the
// engine's version, so that a row shows whose answer it got.
class RecordingProbe : public DatabaseProbe
{
public:
    explicit RecordingProbe(AttachLog* log) : m_log(log) {}

    ProbeResult probe(const QString& connection, const QString& user, const QString& password,
                      int) override
    {
        m_log->attach(connection, user, password);
        ProbeResult result;
        if (password == m_log->passwords.value(connection)) {
            result.ok = true;
            result.serverVersion = connection;
        } else {
            result.error = QStringLiteral("Your user name and password are not defined.");
            result.loginRefused = true;
        }
        return result;
    }

private:
    AttachLog* m_log;
};

// Answers each password question that opens while a test runs, counts them and keeps what
// each said. The question overwrites the text it was given once answered: an answer the test
// needs again is best a literal, which is never overwritten.
class PasswordAnswerer : public QObject
{
public:
    using Answer = std::function<std::optional<QString>(const QString& question)>;

    PasswordAnswerer(std::optional<QString> answer)
        : PasswordAnswerer([answer](const QString&) { return answer; })
    {
    }
    explicit PasswordAnswerer(Answer answer, int limitMs = 8000) : m_answer(std::move(answer))
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QPointer<QInputDialog> question =
                qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!question)
                return;
            ++asked;
            countOpenQuestions();
            echo = question->textEchoMode();
            const auto* label = question->findChild<QLabel*>();
            questions.append(label ? label->text() : QString());
            formats.append(label ? label->textFormat() : Qt::AutoText);
            const std::optional<QString> answer = m_answer(questions.last());
            if (!question)
                return;
            if (answer) {
                question->setTextValue(*answer);
                question->accept();
            } else {
                question->reject();
            }
        });
        m_timer.start();
        // The timer above does not fire again while an answer runs: a question that opens then
        // and stays open past the limit is closed with every other modal, so that the test
        // fails at once instead of waiting for it.
        connect(&m_limit, &QTimer::timeout, this, [this, limitMs] {
            countOpenQuestions();
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != m_lastModal) {
                m_lastModal = modal;
                m_openFor.start();
            } else if (qobject_cast<QInputDialog*>(modal) && m_openFor.elapsed() > limitMs) {
                forced = true;
                closeEveryModal();
            }
        });
        m_limit.start(100);
    }
    int asked = 0;
    int mostOpen = 0; // the most questions open at once
    bool forced = false;
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QStringList questions;
    QList<Qt::TextFormat> formats;

private:
    void countOpenQuestions()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        mostOpen =
            std::max(mostOpen, int(std::count_if(windows.begin(), windows.end(), [](QWidget* w) {
                         return qobject_cast<QInputDialog*>(w) && w->isVisible();
                     })));
    }

    Answer m_answer;
    QTimer m_timer;
    QTimer m_limit;
    QPointer<QWidget> m_lastModal;
    QElapsedTimer m_openFor;
};
