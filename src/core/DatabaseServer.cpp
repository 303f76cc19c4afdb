/*
 * Works out which server a Firebird connection string reaches and how to show it to the user.
 * nodeOf strips the path and leaves the host with an optional port, always written "host/port",
 * whatever syntax the string used. databaseServer splits that, unwraps an IPv6 bracket, normalises
 * the port and folds this machine's names into one key. normalisedPort makes differently written
 * ports compare equal, for example "03051" gives "3051".
 */
#include "DatabaseServer.h"

#include <QStringList>

namespace {

// A port as the client resolves it: a number without its leading zeros; Firebird's own service
// name is its port; another service name stays as written.
QString normalisedPort(const QString& port)
{
    bool number = false;
    // A number outside 1 to 65535, such as "0" or "70000", is kept as written, like any service
    // name other than gds_db.
    const uint value = port.toUInt(&number);
    if (number && value > 0 && value <= 65535)
        return QString::number(value);
    if (port == QLatin1String("gds_db"))
        return QStringLiteral("3050");
    return port;
}

// The node part of a connection string ("host", "host/port"), or nothing for a local file.
QString nodeOf(const QString& connection, bool* windowsDrive)
{
    *windowsDrive = false;
    for (const char* protocol : {"inet://", "inet4://", "inet6://"}) {
        const QLatin1String prefix(protocol);
        if (!connection.startsWith(prefix))
            continue;
        // inet://host:port/path; no host means this machine.
        const QString rest = connection.mid(prefix.size());
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QStringLiteral("localhost");
        QString node = rest.left(slash);
        const qsizetype close =
            node.startsWith(QLatin1Char('[')) ? node.indexOf(QLatin1Char(']')) : -1;
        // Searching after the closing bracket skips the colons inside an IPv6 address:
        // "[::1]:3051" becomes "[::1]/3051".
        const qsizetype colon = node.indexOf(QLatin1Char(':'), close + 1);
        if (colon >= 0)
            node[colon] = QLatin1Char('/');
        return node;
    }
    qsizetype colon = -1;
    if (connection.startsWith(QLatin1Char('['))) {
        const qsizetype close = connection.indexOf(QLatin1Char(']'));
        // An unclosed bracket, or one that ends the string, leaves no path after it, so the string
        // is read as a local file.
        if (close < 0 || close == connection.size() - 1)
            return QString();
        colon = connection.indexOf(QLatin1Char(':'), close + 1);
    } else {
        colon = connection.indexOf(QLatin1Char(':'));
    }
    // A node needs a name before the colon and a path after it.
    if (colon <= 0 || colon == connection.size() - 1)
        return QString();
    // A single ASCII letter before the colon, as in "C:\db.fdb", is taken as a drive letter, not a
    // host.
    if (colon == 1 && connection.at(0).isLetter() && connection.at(0).unicode() < 0x80) {
        *windowsDrive = true;
        return QString();
    }
    return connection.left(colon);
}

bool isThisMachine(const QString& host)
{
    static const QStringList names{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("::1")};
    return names.contains(host);
}

} // namespace

DatabaseServer databaseServer(const QString& connection, const QString& defaultPort)
{
    const QString standardPort = normalisedPort(defaultPort);
    DatabaseServer server;
    const QString node = nodeOf(connection, &server.windowsDrive);
    QString host = node.section(QLatin1Char('/'), 0, 0);
    const bool bracketed = host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'));
    if (bracketed)
        host = host.mid(1, host.size() - 2);
    const QString written = node.section(QLatin1Char('/'), 1);
    const QString port = written.isEmpty() ? standardPort : normalisedPort(written);
    const QString folded = host.toLower();
    // The port is shown only when it differs from the default after both are normalised.
    const QString shownPort = port == standardPort ? QString() : port;

    // For example, "LOCALHOST/3051:db" with default "gds_db" gives key "localhost/3051" and name
    // "this machine (port 3051)".
    if (host.isEmpty() || isThisMachine(folded)) {
        server.key = QStringLiteral("localhost/") + port;
        server.name = shownPort.isEmpty() ? QStringLiteral("this machine")
                                          : QStringLiteral("this machine (port %1)").arg(shownPort);
        return server;
    }
    server.network = true;
    server.key = folded + QLatin1Char('/') + port;
    // The name keeps the host's own letter case and brackets; only the key is folded.
    server.name = bracketed ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (!shownPort.isEmpty())
        server.name += QLatin1Char('/') + shownPort;
    return server;
}
