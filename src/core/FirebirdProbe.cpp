#include "DatabaseProbe.h"
#include "DatabaseServer.h"
#include "SecretText.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <iberror.h>

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <dlfcn.h>

namespace {

// The client library is loaded when the first database is opened, not at every start: only
// "Test GDB" needs it, and loading it with the program cost each start time and memory.
struct FirebirdClient
{
    decltype(&::fb_interpret) interpret = nullptr;
    decltype(&::isc_vax_integer) vaxInteger = nullptr;
    decltype(&::isc_database_info) databaseInfo = nullptr;
    decltype(&::isc_attach_database) attachDatabase = nullptr;
    decltype(&::isc_detach_database) detachDatabase = nullptr;
    decltype(&Firebird::fb_get_master_interface) masterInterface = nullptr;
    QString error; // why it could not be loaded

    static const FirebirdClient& get()
    {
        static const FirebirdClient client = load();
        return client;
    }

private:
    static FirebirdClient load()
    {
        FirebirdClient c;
        void* library = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library) {
            c.interpret = reinterpret_cast<decltype(c.interpret)>(dlsym(library, "fb_interpret"));
            c.vaxInteger =
                reinterpret_cast<decltype(c.vaxInteger)>(dlsym(library, "isc_vax_integer"));
            c.databaseInfo =
                reinterpret_cast<decltype(c.databaseInfo)>(dlsym(library, "isc_database_info"));
            c.attachDatabase =
                reinterpret_cast<decltype(c.attachDatabase)>(dlsym(library, "isc_attach_database"));
            c.detachDatabase =
                reinterpret_cast<decltype(c.detachDatabase)>(dlsym(library, "isc_detach_database"));
            c.masterInterface = reinterpret_cast<decltype(c.masterInterface)>(
                dlsym(library, "fb_get_master_interface"));
            if (c.interpret && c.vaxInteger && c.databaseInfo && c.attachDatabase &&
                c.detachDatabase && c.masterInterface)
                return c;
        }
        c = FirebirdClient();
        c.error =
            QStringLiteral("The Firebird client library libfbclient.so.2 cannot be loaded: ") +
            QString::fromLocal8Bit(dlerror());
        return c;
    }
};

// The attach parameters, password included. The buffer never grows (a grown one would leave a
// copy behind) and is overwritten when the block goes.
class Dpb
{
public:
    Dpb() { m_bytes[m_size++] = char(isc_dpb_version1); }
    ~Dpb() { wipe(m_bytes, Capacity); }
    Dpb(const Dpb&) = delete;
    Dpb& operator=(const Dpb&) = delete;

    void add(char tag, const QByteArray& value)
    {
        const qsizetype length = qMin(value.size(), qsizetype(255));
        if (m_size + 2 + length > Capacity)
            return;
        m_bytes[m_size++] = tag;
        m_bytes[m_size++] = char(length);
        std::copy_n(value.constData(), length, m_bytes + m_size);
        m_size += length;
    }
    void addInt(char tag, int value)
    {
        if (m_size + 6 > Capacity)
            return;
        m_bytes[m_size++] = tag;
        m_bytes[m_size++] = char(4);
        for (int i = 0; i < 4; ++i)
            m_bytes[m_size++] = char((value >> (8 * i)) & 0xff);
    }
    const char* data() const { return m_bytes; }
    short size() const { return short(m_size); }

private:
    // Room for every item at its longest (255 bytes each).
    static constexpr qsizetype Capacity = 1024;
    char m_bytes[Capacity] = {};
    qsizetype m_size = 0;
};

QString errorText(const ISC_STATUS* status)
{
    QStringList lines;
    const ISC_STATUS* vector = status;
    char buffer[1024];
    while (FirebirdClient::get().interpret(buffer, sizeof buffer, &vector) > 0)
        lines.append(QString::fromLocal8Bit(buffer));
    if (lines.isEmpty())
        lines.append(QStringLiteral("Firebird error %1").arg(status[1]));
    return lines.join(QLatin1Char('\n'));
}

int integer(const char* data, short length)
{
    return int(FirebirdClient::get().vaxInteger(data, length));
}

// Reads the structure version, page size and engine version of an open database.
void readInfo(isc_db_handle* handle, ProbeResult& result)
{
    const char items[] = {char(isc_info_ods_version), char(isc_info_ods_minor_version),
                          char(isc_info_page_size), char(isc_info_firebird_version),
                          char(isc_info_end)};
    char buffer[1024] = {};
    ISC_STATUS_ARRAY status = {};
    if (FirebirdClient::get().databaseInfo(status, handle, short(sizeof items), items,
                                           short(sizeof buffer), buffer)) {
        result.ok = false;
        result.error = errorText(status);
        return;
    }
    int major = -1, minor = -1;
    const char* p = buffer;
    const char* const end = buffer + sizeof buffer;
    while (p + 3 <= end && *p != char(isc_info_end)) {
        const char item = *p++;
        const short length = short(integer(p, 2));
        p += 2;
        if (length < 0 || p + length > end)
            break;
        switch (item) {
        case char(isc_info_ods_version):
            major = integer(p, length);
            break;
        case char(isc_info_ods_minor_version):
            minor = integer(p, length);
            break;
        case char(isc_info_page_size):
            result.pageSize = integer(p, length);
            break;
        case char(isc_info_firebird_version):
            // A count, then counted strings; the first names the engine that opened the file.
            if (length >= 2 && p[0] > 0) {
                const int size = qMin(int(static_cast<unsigned char>(p[1])), length - 2);
                result.serverVersion = QString::fromLatin1(p + 2, size);
            }
            break;
        default:
            break;
        }
        p += length;
    }
    if (major >= 0)
        result.odsVersion = QStringLiteral("%1.%2").arg(major).arg(qMax(minor, 0));
}

class FirebirdProbe : public DatabaseProbe
{
public:
    // RemoteServicePort, or else RemoteServiceName, of the client's configuration.
    QString defaultPort() override
    {
        const FirebirdClient& client = FirebirdClient::get();
        QString port = QStringLiteral("3050");
        Firebird::IFirebirdConf* conf =
            client.masterInterface ? client.masterInterface()->getConfigManager()->getFirebirdConf()
                                   : nullptr;
        if (!conf)
            return port;
        const ISC_INT64 number = conf->asInteger(conf->getKey("RemoteServicePort"));
        const char* name = conf->asString(conf->getKey("RemoteServiceName"));
        if (number > 0)
            port = QString::number(number);
        else if (name && *name)
            port = QString::fromLatin1(name);
        conf->release();
        return port;
    }

    ProbeResult probe(const QString& connection, const QString& user, const QString& password,
                      int timeoutSeconds) override
    {
        // The port plays no part in this; reading it here would ask the client's configuration
        // again on every attach.
        if (databaseServer(connection, QString()).windowsDrive) {
            ProbeResult result;
            result.error =
                QStringLiteral("Not opened: \"%1:\" names a Windows drive, and the Firebird "
                               "client on this machine would take \"%1\" for the name of a "
                               "server.")
                    .arg(connection.at(0));
            return result;
        }
        // The remote provider alone first: it claims exactly the strings the client library
        // takes for network ones, so a local path is never sent over the network by us.
        ProbeResult result = attach(connection, user, password, timeoutSeconds, "Remote");
        if (result.ok || m_code != isc_unavailable) {
            result.route = ProbeRoute::Network;
            return result;
        }
        result = attach(connection, user, password, timeoutSeconds, "Loopback");
        if (result.ok || m_code != isc_network_error) {
            result.route = ProbeRoute::LocalServer;
            return result;
        }
        // No local server answers: the embedded engine opens the file itself.
        result = attach(connection, user, password, timeoutSeconds, "Engine12");
        result.route = ProbeRoute::Embedded;
        return result;
    }

private:
    ProbeResult attach(const QString& connection, const QString& user, const QString& password,
                       int timeoutSeconds, const char* provider)
    {
        ProbeResult result;
        const FirebirdClient& client = FirebirdClient::get();
        if (!client.error.isEmpty()) {
            m_code = 0;
            result.error = client.error;
            return result;
        }
        Dpb dpb;
        dpb.add(char(isc_dpb_user_name), user.toUtf8());
        // Always a password item, empty when none was typed: without one the client sends the
        // password in ISC_PASSWORD, if the environment has one, to whatever server this is.
        QByteArray secret = password.toUtf8();
        dpb.add(char(isc_dpb_password), secret);
        wipe(secret);
        dpb.addInt(char(isc_dpb_connect_timeout), timeoutSeconds);
        dpb.add(char(isc_dpb_no_db_triggers), QByteArray(1, '\1'));
        // Only SRP logins: a legacy login sends the password in a weak, replayable form.
        dpb.add(char(isc_dpb_config),
                QByteArray("Providers=") + provider + "\nAuthClient=Srp256,Srp");
        dpb.add(char(isc_dpb_utf8_filename), QByteArray(1, '\1'));

        const QByteArray name = connection.toUtf8();
        ISC_STATUS_ARRAY status = {};
        isc_db_handle handle = 0;
        m_code = 0;
        if (client.attachDatabase(status, short(name.size()), name.constData(), &handle, dpb.size(),
                                  dpb.data())) {
            m_code = status[1];
            result.error = errorText(status);
            result.loginRefused = status[1] == isc_login;
            if (status[1] == isc_login_error && !password.isEmpty())
                result.error += QStringLiteral(
                    "\n(A server that takes only Firebird's legacy logins refuses this test: it "
                    "does not send a password in their weak form.)");
            return result;
        }
        result.ok = true;
        readInfo(&handle, result);
        ISC_STATUS_ARRAY detachStatus = {};
        client.detachDatabase(detachStatus, &handle);
        return result;
    }

    ISC_STATUS m_code = 0;
};

} // namespace

std::unique_ptr<DatabaseProbe> makeFirebirdProbe()
{
    return std::make_unique<FirebirdProbe>();
}
