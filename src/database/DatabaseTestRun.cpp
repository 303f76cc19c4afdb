#include "DatabaseTestRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {
std::atomic<int> liveWorkerThreads{0};

// How long the first alias of a server goes ahead of the others. A server that wants a password
// refuses it at once, and the others then go with the password typed instead of each failing a
// login without one: a Firebird server answers every fourth failed login after 8 seconds. A
// server that does not answer still costs about one time-out in all.
constexpr int HeadStartMs = 1000;
} // namespace

int DatabaseTestRun::workerThreads()
{
    return liveWorkerThreads.load();
}

ProbeWorker::ProbeWorker(std::unique_ptr<DatabaseProbe> probe, const QString& connection,
                         SecretText password, int timeoutSeconds)
    : m_probe(std::move(probe)), m_connection(connection), m_password(std::move(password)),
      m_timeoutSeconds(timeoutSeconds)
{
}

void ProbeWorker::run()
{
    const ProbeResult result =
        m_probe->probe(m_connection, DatabaseTestRun::user(), m_password.text(), m_timeoutSeconds);
    // This copy is overwritten as soon as it is done with, whether the answer is awaited or not.
    m_password.clear();
    Q_EMIT probed(result);
}

DatabaseTestRun::DatabaseTestRun(QList<AliasConnection> targets, ProbeFactory factory,
                                 PasswordPrompt askPassword, int timeoutSeconds, QObject* parent)
    : QObject(parent), m_targets(std::move(targets)), m_factory(std::move(factory)),
      m_askPassword(std::move(askPassword)), m_timeoutSeconds(timeoutSeconds),
      m_attaches(m_targets.size()), m_headStart(new QTimer(this))
{
    m_headStart->setSingleShot(true);
    connect(m_headStart, &QTimer::timeout, this, &DatabaseTestRun::onHeadStart);
    for (int index = 0; index < int(m_attaches.size()); ++index) {
        auto* watchdog = new QTimer(this);
        watchdog->setSingleShot(true);
        connect(watchdog, &QTimer::timeout, this, [this, index] { onWatchdog(index); });
        m_attaches[index].watchdog = watchdog;
    }
}

DatabaseTestRun::~DatabaseTestRun()
{
    m_running = false;
    forgetPasswords();
    // The attaches under way end within their time-out; one that hangs beyond it, or was
    // abandoned, is left behind rather than holding the window.
    const QDeadlineTimer deadline((m_timeoutSeconds + 2) * 1000);
    for (const Worker& w : m_workers) {
        disconnect(w.worker, nullptr, this, nullptr);
        if (!w.abandoned && w.thread->wait(deadline)) {
            delete w.worker;
            delete w.thread;
            continue;
        }
        connect(w.thread, &QThread::finished, w.worker, &QObject::deleteLater);
        connect(w.thread, &QThread::finished, w.thread, &QObject::deleteLater);
        if (w.thread->isFinished()) { // it may have ended before the connections were made
            w.worker->deleteLater();
            w.thread->deleteLater();
        }
    }
}

void DatabaseTestRun::forgetPasswords()
{
    // Each password overwrites itself as it goes.
    m_passwords.clear();
}

DatabaseServer DatabaseTestRun::serverOf(int index) const
{
    return databaseServer(m_targets.at(index).connection, m_defaultPort);
}

DatabaseServer DatabaseTestRun::firstWritingOf(const DatabaseServer& server) const
{
    // The question names the server as the first of its aliases writes it, whichever of them
    // was refused first.
    for (int index = 0; index < m_targets.size(); ++index) {
        if (m_targets.at(index).connection.isEmpty())
            continue;
        const DatabaseServer other = serverOf(index);
        if (other.key == server.key)
            return other;
    }
    return server;
}

void DatabaseTestRun::start()
{
    if (m_running)
        return;
    m_running = true;
    m_open = 0;
    m_asked.clear();
    m_declined.clear();
    // Read here, on this thread, before any attach: the client library is loaded once.
    m_defaultPort = m_factory()->defaultPort();
    for (int index = 0; index < m_targets.size(); ++index) {
        Q_EMIT aliasStarted(index);
        m_attaches[index].done = m_targets.at(index).connection.isEmpty();
        if (m_attaches[index].done) {
            ProbeResult nothing;
            nothing.error = QStringLiteral("no database set");
            Q_EMIT aliasFinished(index, nothing);
        } else {
            ++m_open;
        }
    }
    m_followers.clear();
    QSet<QString> servers;
    for (int index = 0; index < m_targets.size(); ++index) {
        if (m_attaches[index].done)
            continue;
        const QString server = serverOf(index).key;
        if (servers.contains(server)) {
            m_followers[server].append(index);
        } else {
            servers.insert(server);
            dispatch(index);
        }
    }
    if (!m_followers.empty())
        m_headStart->start(HeadStartMs);
    if (m_open == 0)
        end(false);
}

void DatabaseTestRun::onHeadStart()
{
    if (!m_running)
        return;
    // A first alias that has not answered yet no longer holds the others of its server.
    for (const auto& [server, followers] : std::exchange(m_followers, {})) {
        for (int index : followers)
            dispatch(index);
    }
}

void DatabaseTestRun::dispatch(int index)
{
    Attach& attach = m_attaches[index];
    // The worker gets a copy of its own, overwritten when the attach is done with it.
    const auto known = m_passwords.find(serverOf(index).key);
    attach.withPassword = known != m_passwords.end();
    SecretText password = attach.withPassword ? known->second.copy() : SecretText();
    auto* worker = new ProbeWorker(m_factory(), m_targets.at(index).connection, std::move(password),
                                   m_timeoutSeconds);
    QThread* thread = QThread::create([worker] { worker->run(); });
    thread->setObjectName(QStringLiteral("DatabaseTest"));
    const int attempt = ++attach.attempt;
    connect(
        worker, &ProbeWorker::probed, this,
        [this, index, attempt](const ProbeResult& result) { onProbed(index, attempt, result); },
        Qt::QueuedConnection);
    ++liveWorkerThreads;
    connect(
        thread, &QThread::finished, thread, [] { --liveWorkerThreads; }, Qt::DirectConnection);
    connect(
        thread, &QThread::finished, this, [this, thread] { onThreadFinished(thread); },
        Qt::QueuedConnection);
    m_workers.push_back({thread, worker});
    attach.worker = worker;
    thread->start();
    // The client's own time-out covers the network; this one covers everything else.
    attach.watchdog->start((m_timeoutSeconds + 5) * 1000);
}

void DatabaseTestRun::onProbed(int index, int attempt, const ProbeResult& result)
{
    Attach& attach = m_attaches[index];
    if (!m_running || attach.done || attempt != attach.attempt)
        return;
    attach.watchdog->stop();
    attach.worker = nullptr;
    const DatabaseServer server = serverOf(index);
    // The first answer of a server lets the others of that server go.
    QList<int> followers;
    if (const auto held = m_followers.find(server.key); held != m_followers.end()) {
        followers = held->second;
        m_followers.erase(held);
    }
    if (!result.loginRefused || !m_askPassword || attach.withPassword) {
        for (int follower : followers)
            dispatch(follower);
        settle(index, result);
        return;
    }
    // The server wants a password: the followers, not tried yet, go as this alias goes.
    const bool typed = m_passwords.count(server.key) > 0; // while this attach was under way
    const bool declined = m_declined.contains(server.key);
    for (int refused : QList<int>{index} + followers) {
        if (typed) {
            dispatch(refused);
        } else if (declined) {
            settle(refused, result);
        } else {
            m_attaches[refused].refused = result;
            m_waiting[server.key].append(refused);
        }
    }
    if (!typed && !declined && !m_asked.contains(server.key)) {
        m_asked.insert(server.key);
        m_questions.append(firstWritingOf(server));
    }
    askWaitingServers();
}

void DatabaseTestRun::askWaitingServers()
{
    // One question at a time: a server that refuses while one is open waits for it to close,
    // and so do the aliases of the server being asked.
    if (m_asking)
        return;
    m_asking = true;
    while (m_running && !m_questions.isEmpty()) {
        const DatabaseServer server = m_questions.takeFirst();
        std::optional<SecretText> password = m_askPassword(server.name);
        if (!m_running)
            break; // cancelled while the question was open
        const QList<int> waiting = std::exchange(m_waiting[server.key], {});
        if (password) {
            m_passwords[server.key] = std::move(*password);
            for (int index : waiting)
                dispatch(index);
        } else {
            m_declined.insert(server.key);
            for (int index : waiting)
                settle(index, m_attaches[index].refused);
        }
    }
    m_asking = false;
}

void DatabaseTestRun::settle(int index, const ProbeResult& result)
{
    Attach& attach = m_attaches[index];
    attach.done = true;
    attach.watchdog->stop();
    Q_EMIT aliasFinished(index, result);
    attach.refused = ProbeResult();
    if (--m_open == 0)
        end(false);
}

void DatabaseTestRun::end(bool cancelled)
{
    m_running = false;
    forgetPasswords();
    m_headStart->stop();
    m_followers.clear();
    m_questions.clear();
    m_waiting.clear();
    Q_EMIT finished(cancelled);
}

void DatabaseTestRun::onWatchdog(int index)
{
    Attach& attach = m_attaches[index];
    if (!m_running || attach.done)
        return;
    abandon(attach);
    ProbeResult late;
    late.error = QStringLiteral("No answer within %1 seconds.").arg(m_timeoutSeconds + 5);
    settle(index, late);
}

void DatabaseTestRun::cancel()
{
    if (!m_running)
        return;
    for (Attach& attach : m_attaches) {
        if (!attach.done)
            abandon(attach);
    }
    end(true);
}

void DatabaseTestRun::abandon(Attach& attach)
{
    attach.watchdog->stop();
    ++attach.attempt; // an answer already on its way is ignored too
    if (!attach.worker)
        return;
    for (Worker& w : m_workers) {
        if (w.worker != attach.worker)
            continue;
        // The blocked attach cannot be interrupted; its thread ends by itself when it returns.
        w.abandoned = true;
        disconnect(w.worker, nullptr, this, nullptr);
        // The program does not end under a thread that is still inside the client library.
        if (QCoreApplication* app = QCoreApplication::instance()) {
            const int limit = (m_timeoutSeconds + 2) * 1000;
            connect(app, &QCoreApplication::aboutToQuit, w.thread,
                    [thread = w.thread, limit] { thread->wait(limit); });
        }
    }
    attach.worker = nullptr;
}

void DatabaseTestRun::onThreadFinished(QThread* thread)
{
    const auto found = std::find_if(m_workers.begin(), m_workers.end(),
                                    [thread](const Worker& w) { return w.thread == thread; });
    if (found == m_workers.end())
        return;
    delete found->worker;
    delete found->thread;
    m_workers.erase(found);
}
