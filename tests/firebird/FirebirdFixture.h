#pragma once

// Real Firebird for the tests: databases created with the client library, a private server on
// 127.0.0.1 with its own configuration and security database, and a peer that never answers.

#include "SilentPeer.h"

#include <ibase.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

// Creates an empty database at `path` with the embedded engine; on failure says why.
inline QString createDatabase(const QString& path, int pageSize = 4096)
{
    ISC_STATUS_ARRAY status = {};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const QByteArray sql = "CREATE DATABASE '" + path.toUtf8() + "' USER 'SYSDBA' PAGE_SIZE " +
                           QByteArray::number(pageSize);
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr)) {
        char text[512];
        const ISC_STATUS* vector = status;
        QString why;
        while (fb_interpret(text, sizeof text, &vector) > 0)
            why += QString::fromLocal8Bit(text) + QLatin1Char(' ');
        return why.isEmpty() ? QStringLiteral("create failed") : why;
    }
    isc_detach_database(status, &db);
    return QString();
}

// The folder the Debian packages put the engine's plugins, messages and character sets in.
inline QString firebirdRoot()
{
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString& arch : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString root = lib.filePath(arch + QStringLiteral("/firebird/3.0"));
        if (QFileInfo::exists(root + QStringLiteral("/plugins/libEngine12.so")))
            return root;
    }
    return QString();
}

// Lays out a Firebird root folder of its own at `folder`: the installed plugins, messages and
// character sets, and a firebird.conf with `configuration`. Empty on success, else why not.
inline QString layOutFirebirdRoot(const QString& folder, const QString& configuration)
{
    const QString system = firebirdRoot();
    if (system.isEmpty())
        return QStringLiteral("no Firebird engine installed (firebird3.0-server-core)");
    QDir root(folder);
    if (!root.mkpath(QStringLiteral("lock")))
        return QStringLiteral("cannot lay out ") + folder;
    for (const char* entry : {"plugins", "intl", "lib", "UDF", "firebird.msg", "plugins.conf"})
        QFile::link(system + QLatin1Char('/') + QLatin1String(entry),
                    root.filePath(QLatin1String(entry)));
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(configuration.toUtf8()) < 0)
        return QStringLiteral("cannot write firebird.conf");
    QFile databases(root.filePath(QStringLiteral("databases.conf")));
    if (!databases.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write databases.conf");
    return QString();
}

// A port on 127.0.0.1 that nothing listens on right now; 0 when none could be had.
inline int freeLocalPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// The environment that points the client library or a server at the root folder `folder` and
// keeps any account or password of the caller's from reaching a server; a null value is a
// variable to remove.
inline QList<QPair<QString, QString>> firebirdVariables(const QString& folder)
{
    return {{QStringLiteral("FIREBIRD"), folder},
            {QStringLiteral("FIREBIRD_LOCK"), folder + QStringLiteral("/lock")},
            {QStringLiteral("ISC_USER"), QString()},
            {QStringLiteral("ISC_PASSWORD"), QString()}};
}

// The client library of this test process on a configuration of its own (read at the
// library's first use), so that no other server on the machine takes part: "local server"
// attaches go to port(), where nothing listens unless the test starts a server there.
class PrivateClient
{
public:
    // Lays out the configuration and points this process at it; empty on success, else why not.
    QString use()
    {
        if (!m_folder.isValid())
            return QStringLiteral("no temporary folder for the client's configuration");
        m_port = freeLocalPort();
        if (m_port <= 0)
            return QStringLiteral("no free port on 127.0.0.1");
        const QString laidOut = layOutFirebirdRoot(
            m_folder.path(), QStringLiteral("RemoteServicePort = %1\n").arg(m_port));
        if (!laidOut.isEmpty())
            return laidOut;
        for (const auto& [name, value] : firebirdVariables(m_folder.path())) {
            if (value.isNull())
                qunsetenv(name.toLatin1().constData());
            else
                qputenv(name.toLatin1().constData(), QFile::encodeName(value));
        }
        return QString();
    }

    int port() const { return m_port; }

private:
    QTemporaryDir m_folder;
    int m_port = 0;
};

// A Firebird server of its own: bound to 127.0.0.1 on a private port, with its own
// configuration, lock folder and security database holding a known SYSDBA password. It takes
// Firebird's own logins (SRP), or only the legacy ones, as an old server set up that way does.
class PrivateFirebirdServer
{
public:
    enum class Logins { Srp, LegacyOnly };

    static QString password() { return QStringLiteral("Calvex-7-Test"); }

    PrivateFirebirdServer(const QString& folder, int port,
                          const QString& sysdbaPassword = password(), Logins logins = Logins::Srp)
        : m_root(folder), m_port(port), m_password(sysdbaPassword), m_logins(logins)
    {
    }
    ~PrivateFirebirdServer() { stop(); }

    int port() const { return m_port; }
    const QString& sysdbaPassword() const { return m_password; }

    // Sets everything up and starts the server; on failure returns why, with nothing left running.
    QString start()
    {
        const QString server = QStringLiteral("/usr/sbin/firebird");
        const QString script = QStringLiteral("/usr/share/firebird/3.0/security.sql");
        if (!QFileInfo(server).isExecutable() || !QFileInfo::exists(script))
            return QStringLiteral("no Firebird server installed (firebird3.0-server)");
        const QDir root(m_root);
        const QString security = root.filePath(QStringLiteral("security3.fdb"));
        const bool legacy = m_logins == Logins::LegacyOnly;
        const QString plugin =
            legacy ? QStringLiteral("Legacy_UserManager") : QStringLiteral("Srp");
        const QString logins =
            legacy ? QStringLiteral("AuthServer = Legacy_Auth\nUserManager = Legacy_UserManager\n"
                                    "WireCrypt = Disabled\n")
                   : QString();
        const QString laidOut = layOutFirebirdRoot(
            m_root, QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                   "SecurityDatabase = %2\nServerMode = Super\nUdfAccess = None\n")
                            .arg(m_port)
                            .arg(security) +
                        logins);
        if (!laidOut.isEmpty())
            return laidOut;

        // The security database, made with the embedded engine under the private configuration.
        const QString made = isql(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                                                 "INPUT '%2';\nCOMMIT;\n")
                                      .arg(security, script),
                                  QString());
        if (!made.isEmpty())
            return QStringLiteral("cannot create the security database: ") + made;
        const QString user = isql(QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' "
                                                 "USING PLUGIN %2;\nCOMMIT;\n")
                                      .arg(m_password, plugin),
                                  security);
        if (!user.isEmpty())
            return QStringLiteral("cannot set the SYSDBA password: ") + user;

        m_server.setProcessEnvironment(environment());
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.start(server, {});
        if (!m_server.waitForStarted(5000))
            return QStringLiteral("the server did not start: ") + m_server.errorString();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 15000) {
            if (m_server.state() != QProcess::Running)
                return QStringLiteral("the server ended at once: ") +
                       QString::fromLocal8Bit(m_server.readAll());
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            if (socket.waitForConnected(500))
                return QString();
            QThread::msleep(100);
        }
        stop();
        return QStringLiteral("the server did not listen on port %1").arg(m_port);
    }

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

private:
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : firebirdVariables(m_root)) {
            if (value.isNull())
                env.remove(name);
            else
                env.insert(name, value);
        }
        return env;
    }

    // Runs an isql script in embedded mode; returns its complaint, empty on success.
    QString isql(const QString& input, const QString& database) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{QStringLiteral("-q"), QStringLiteral("-b")};
        if (!database.isEmpty())
            args << QStringLiteral("-user") << QStringLiteral("SYSDBA") << database;
        tool.start(QStringLiteral("isql-fb"), args);
        if (!tool.waitForStarted(5000))
            return QStringLiteral("isql-fb (firebird3.0-utils) did not start");
        tool.write(input.toUtf8());
        tool.closeWriteChannel();
        if (!tool.waitForFinished(60000)) {
            tool.kill();
            tool.waitForFinished();
            return QStringLiteral("isql-fb did not finish");
        }
        const QString output = QString::fromLocal8Bit(tool.readAll()).trimmed();
        if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
            return output.isEmpty() ? QStringLiteral("isql-fb failed") : output;
        return QString();
    }

    QString m_root;
    int m_port = 0;
    QString m_password;
    Logins m_logins;
    QProcess m_server;
};
