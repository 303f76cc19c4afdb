#pragma once

#include <QString>

// The server an attach to a connection string reaches, found the way the Firebird client here
// finds it: "host:path", "host/port:path", "[IPv6 address]/port:path" and "inet://host:port/path"
// name a server on the network; anything else is a file on this machine, which the local server
// (on localhost, at the default port) or the embedded engine opens.
struct DatabaseServer
{
    // Reached over the network, not this machine.
    bool network = false;
    // "C:\..." names a Windows drive; the client here would take "C" for a server's name.
    bool windowsDrive = false;
    // The same for every way of writing one server: host in lower case (this machine's own names
    // as one), then the port, e.g. "dbserver/3050", "localhost/3050".
    QString key;
    // What the user is told: "this machine", "this machine (port 3051)", "DBSERVER",
    // "10.0.0.5/3051", "[fe80::1]/3051"; the default port is not shown.
    QString name;
};

// The server `connection` reaches when a string without a port means `defaultPort` (a number or
// a service name, as the client is configured).
DatabaseServer databaseServer(const QString& connection, const QString& defaultPort);
