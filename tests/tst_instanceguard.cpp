// The instance guard: one holder of a name at a time, the name free again as soon as its holder
// ends however it ends, and nothing left behind, because the name lives in the abstract
// namespace and not in a file.
#include "InstanceGuard.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A name of the test's own: a copy of the program may hold the real one.
QString testName()
{
    return QStringLiteral("POS_REGISTRATION.test-%1").arg(::getpid());
}

// What the system lists for the name among the local sockets: "@name" for the abstract
// namespace (one line per socket bound to it); empty when no socket has it.
QStringList listedSockets(const QString& name)
{
    QFile table(QStringLiteral("/proc/net/unix"));
    if (!table.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/net/unix)")};
    QStringList listed;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QByteArray path = line.simplified().split(' ').value(7);
        if (path.endsWith(name.toUtf8()))
            listed << QString::fromUtf8(path);
    }
    return listed;
}

// A process of its own that holds the guard until it is killed, which the destructor does
// (the child dies with the test too).
class GuardInChild
{
public:
    explicit GuardInChild(const QString& name)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::close(channel[0]);
            const InstanceGuard guard(name);
            const char answer = guard.acquired() ? 'y' : 'n';
            if (::write(channel[1], &answer, 1) == 1)
                ::pause();
            ::_exit(1);
        }
        ::close(channel[1]);
        char answer = 0;
        m_acquired = m_pid > 0 && ::read(channel[0], &answer, 1) == 1 && answer == 'y';
        ::close(channel[0]);
    }
    ~GuardInChild() { kill(); }
    GuardInChild(const GuardInChild&) = delete;
    GuardInChild& operator=(const GuardInChild&) = delete;

    bool acquired() const { return m_acquired; }
    // Ends the holder as a crash or `kill -9` would: it runs no code of its own.
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_acquired = false;
};

} // namespace

class tst_InstanceGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldLetOneHolderHaveTheName();
    void shouldFreeNameWhenHolderEnds_data();
    void shouldFreeNameWhenHolderEnds();
    void shouldHoldNameInAbstractNamespace();
};

void tst_InstanceGuard::shouldLetOneHolderHaveTheName()
{
    const InstanceGuard first(testName());
    QVERIFY(first.acquired());
    const InstanceGuard second(testName());
    QVERIFY(!second.acquired());
    const InstanceGuard other(testName() + QStringLiteral("-other"));
    QVERIFY(other.acquired());
    // The refused guard did not take the name from the first.
    const InstanceGuard third(testName());
    QVERIFY(!third.acquired());
}

void tst_InstanceGuard::shouldFreeNameWhenHolderEnds_data()
{
    QTest::addColumn<bool>("killed"); // false: the guard is destroyed in this process
    QTest::newRow("guard destroyed") << false;
    QTest::newRow("holding process killed") << true;
}

void tst_InstanceGuard::shouldFreeNameWhenHolderEnds()
{
    QFETCH(bool, killed);
    const QString name = testName();
    std::unique_ptr<InstanceGuard> guard;
    std::unique_ptr<GuardInChild> child;
    if (killed) {
        child = std::make_unique<GuardInChild>(name);
        QVERIFY(child->acquired());
    } else {
        guard = std::make_unique<InstanceGuard>(name);
        QVERIFY(guard->acquired());
    }
    // While it is held nobody else gets it, in this process or in another.
    QVERIFY(!InstanceGuard(name).acquired());
    QVERIFY(!GuardInChild(name).acquired());

    if (killed)
        child->kill();
    else
        guard.reset();

    QVERIFY(InstanceGuard(name).acquired());
    QVERIFY(GuardInChild(name).acquired());
}

void tst_InstanceGuard::shouldHoldNameInAbstractNamespace()
{
    const QString name = testName();
    {
        const InstanceGuard guard(name);
        QVERIFY(guard.acquired());
        QCOMPARE(listedSockets(name), QStringList{QLatin1Char('@') + name});
        QVERIFY(!QFile::exists(name));
    }
    QCOMPARE(listedSockets(name), QStringList());
}

QTEST_GUILESS_MAIN(tst_InstanceGuard)
#include "tst_instanceguard.moc"
