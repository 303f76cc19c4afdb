/*
 * Carries out the two commands that only look. Both build the window, never shown, over scratch
 * copies of the installation's files, so the first-run defaults that loading writes never reach
 * the installation. show lists every key that loading read, with its value, together with each
 * alias and its parameters from the installation's DbAliases.cfg. test takes the alias connections
 * from the database page and opens each one through DatabaseTestRun inside a local event loop. It
 * then reports on each alias and exits with Refused if any alias did not open.
 */
#include "HeadlessCommands.h"

#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "DatabaseTestDialog.h"
#include "DatabaseTestRun.h"
#include "Headless.h"
#include "IniDocument.h"
#include "QuietServices.h"
#include "SettingsFile.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

// The commands that only look: --show and --test.
namespace headless {

namespace {

// Loads the window, never shown, over copies of the installation's files (loading writes the
// first-run defaults on a fresh installation) and lets `look` read it; what stopped it, if
// anything.
std::optional<QString> loadCopies(const QString& executable, const QString& folder,
                                  QTemporaryDir& scratch,
                                  const std::function<void(TfrmConfigTools&)>& look)
{
    // The caller owns `scratch`, while the window is destroyed when this returns, so `look` must
    // copy out whatever it needs.
    QString reason;
    if (!scratch.isValid() || !copySharedFiles(folder, scratch.path(), &reason))
        return reason.isEmpty() ? QStringLiteral("No scratch folder") : reason;
    QuietServices quiet;
    TfrmConfigTools window(executable, quiet.services(), nullptr, WindowSetup{scratch.path(), {}});
    // Any box shown while loading counts as failure, `look` is not called, and the first box
    // becomes the error.
    if (!quiet.boxes.shown.isEmpty())
        return quiet.boxes.shown.first();
    look(window);
    return std::nullopt;
}

} // namespace

int show(const Options& o, const QString& executable, const QString& folder)
{
    QTemporaryDir scratch;
    // Each key the loading read, as the window and the suite's programs read it.
    struct Shown
    {
        QString section, key;
        std::optional<QString> value;
    };
    QList<Shown> shown;
    if (const auto error = loadCopies(executable, folder, scratch, [&](TfrmConfigTools& window) {
            SettingsFile& file = *window.settings();
            // readText gives back this default for a key it does not find. A value equal to it is
            // shown as JSON null and as empty text.
            const QString absent = QStringLiteral("\n");
            for (const auto& [section, key] : file.keysUsed()) {
                const QString value = file.readText(section, key, absent);
                shown.append(
                    {section, key, value == absent ? std::nullopt : std::optional<QString>(value)});
            }
        }))
        return fail(o, WriteFailed, *error);
    // The aliases come from the installation's own DbAliases.cfg, not from the scratch copy that
    // loading worked on.
    const IniDocument cfg =
        IniDocument::fromBytes(bytesOf(folder + QStringLiteral("/DbAliases.cfg")));
    QJsonObject settings;
    QString text;
    for (const Shown& s : shown) {
        QJsonObject inSection = settings.value(s.section).toObject();
        // keysUsed can name a key more than once. Only its first appearance is kept, in the JSON
        // and in the text alike.
        if (inSection.contains(s.key))
            continue;
        inSection.insert(s.key, s.value ? QJsonValue(*s.value) : QJsonValue(QJsonValue::Null));
        settings.insert(s.section, inSection);
        text += QStringLiteral("[%1] %2=%3\n").arg(s.section, s.key, s.value.value_or(QString()));
    }
    QJsonObject aliases;
    for (const QByteArray& alias : cfg.sections()) {
        QJsonObject parameters;
        for (const QByteArray& key : cfg.keys(alias)) {
            // A key without a value is shown as the empty string.
            const QString value = cfg.decode(cfg.value(alias, key).value_or(QByteArray()));
            parameters.insert(cfg.decode(key), value);
            text +=
                QStringLiteral("alias %1: %2=%3\n").arg(cfg.decode(alias), cfg.decode(key), value);
        }
        aliases.insert(cfg.decode(alias), parameters);
    }
    if (o.json)
        printOut(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("settings"), settings},
                                                             {QStringLiteral("aliases"), aliases}})
                                       .toJson(QJsonDocument::Compact)) +
                 QLatin1Char('\n'));
    else
        printOut(text);
    return Done;
}

// "Test GDB" without a window: the aliases as the window would load them, each opened with the
// Firebird client; a server that asks for a password gets ISC_PASSWORD, the client's own
// convention, and nothing is ever prompted.
int test(const Options& o, const QString& executable, const QString& folder)
{
    QTemporaryDir scratch;
    QList<AliasConnection> targets;
    if (const auto error = loadCopies(executable, folder, scratch, [&](TfrmConfigTools& window) {
            targets = window.databasePage->aliasConnections();
        }))
        return fail(o, WriteFailed, *error);
    // An entry stays empty until aliasFinished reports that index, and an empty entry is shown as
    // "not tested".
    QList<std::optional<ProbeResult>> results(targets.size());
    DatabaseTestRun run(
        targets, [] { return makeFirebirdProbe(); },
        [](const QString&) -> std::optional<SecretText> {
            // An unset or empty ISC_PASSWORD gives no password, and the server's refusal is then
            // reported like any other result.
            QString password = qEnvironmentVariable("ISC_PASSWORD");
            if (password.isEmpty())
                return std::nullopt;
            return SecretText::takeFrom(password);
        });
    QEventLoop loop;
    QObject::connect(&run, &DatabaseTestRun::aliasFinished, &loop,
                     [&](int index, const ProbeResult& result) { results[index] = result; });
    QObject::connect(&run, &DatabaseTestRun::finished, &loop, [&] { loop.quit(); });
    run.start();
    // The run may finish inside start(), so the loop is entered only while it is still running,
    // and it never waits for a finished signal already sent.
    if (run.isRunning())
        loop.exec();

    bool allOpened = true;
    QJsonArray list;
    QString text;
    for (int i = 0; i < targets.size(); ++i) {
        // An alias that was not tested counts as not opened. With no aliases at all, allOpened
        // stays true and the exit status is 0.
        const bool opened = results[i] && results[i]->ok;
        allOpened = allOpened && opened;
        const QString found =
            results[i] ? DatabaseTestDialog::describe(*results[i]) : QStringLiteral("not tested");
        list.append(QJsonObject{{QStringLiteral("alias"), targets[i].alias},
                                {QStringLiteral("connection"), targets[i].connection},
                                {QStringLiteral("opened"), opened},
                                {QStringLiteral("result"), found}});
        // Each result line after the first is indented by four spaces, so every line sits under
        // its alias.
        text += QStringLiteral("%1 %2\n    %3\n")
                    .arg(targets[i].alias, targets[i].connection,
                         QString(found).replace(QLatin1Char('\n'), QStringLiteral("\n    ")));
    }
    const QString message = allOpened ? QStringLiteral("Every alias opened.")
                                      : QStringLiteral("Not every alias opened.");
    if (o.json)
        printOut(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("aliases"), list},
                                                             {QStringLiteral("message"), message}})
                                       .toJson(QJsonDocument::Compact)) +
                 QLatin1Char('\n'));
    else
        printOut(text + message + QLatin1Char('\n'));
    // The summary also goes to standard error when some alias failed, so it shows even when
    // standard output is redirected.
    if (!allOpened)
        printError(message);
    return allOpened ? Done : Refused;
}

} // namespace headless
