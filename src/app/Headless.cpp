#include "Headless.h"

#include "AppGlobals.h"
#include "AtomicFile.h"
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "DatabaseTestDialog.h"
#include "DatabaseTestRun.h"
#include "ErrorReporting.h"
#include "Errors.h"
#include "FileChanges.h"
#include "IniDocument.h"
#include "Keys.h"
#include "Literals.h"
#include "NameRule.h"
#include "QuietServices.h"
#include "SettingsFile.h"
#include "UndoLastOk.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

const QString Usage = QStringLiteral(
    "Usage: calvex                     the set-up window\n"
    "       calvex --apply FILE [--check] [--diff] [--json]\n"
    "       calvex --undo [--check] [--diff] [--json]\n"
    "       calvex --show [--json]\n"
    "       calvex --test [--json]\n"
    "       calvex --help | --version\n"
    "FILE (or - for standard input) holds the sections and keys to set, in Register.ini's own\n"
    "form. --apply does what OK does in the window with those values; --undo puts back the files\n"
    "as they were before the last OK; --check writes nothing and tells what would change; --diff\n"
    "shows the changes of both files as a unified diff; --json prints one JSON object. --test\n"
    "opens each alias as \"Test GDB\" does, with ISC_PASSWORD for a server that asks.\n"
    "Exit status: 0 done, 1 refused by a check of OK, 2 an error while writing, 3 another copy\n"
    "is running, 64 a usage error. See calvex(1).\n");

void printOut(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void printError(const QString& text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::fputs((shown + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

struct Options
{
    QString mode; // "apply", "undo", "show"
    QString file;
    bool check = false;
    bool diff = false;
    bool json = false;
};

std::optional<Options> parse(const QStringList& arguments, QString* error)
{
    Options o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--apply") || a == QLatin1String("--undo") ||
            a == QLatin1String("--show") || a == QLatin1String("--test")) {
            if (!o.mode.isEmpty()) {
                *error =
                    QStringLiteral("only one of --apply, --undo, --show and --test may be given");
                return std::nullopt;
            }
            o.mode = a.mid(2);
            if (o.mode == QLatin1String("apply")) {
                if (i + 1 >= arguments.size()) {
                    *error = QStringLiteral("--apply needs a FILE (or - for standard input)");
                    return std::nullopt;
                }
                o.file = arguments[++i];
            }
        } else if (a == QLatin1String("--check")) {
            o.check = true;
        } else if (a == QLatin1String("--diff")) {
            o.diff = true;
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else {
            *error = QStringLiteral("unknown argument \"%1\"").arg(a);
            return std::nullopt;
        }
    }
    if (o.mode.isEmpty()) {
        *error = QStringLiteral("say what to do: --apply FILE, --undo, --show or --test");
        return std::nullopt;
    }
    if ((o.mode == QLatin1String("show") || o.mode == QLatin1String("test")) &&
        (o.check || o.diff)) {
        *error = QStringLiteral("--%1 takes only --json").arg(o.mode);
        return std::nullopt;
    }
    return o;
}

struct Outcome
{
    HeadlessStatus status = Done;
    QString message;
    QList<QPair<QString, QString>> keysUsed; // what loading read and OK wrote
};

// OK in a window that is never shown, over the files in `filesFolder`.
Outcome runOk(const QString& executable, const QString& filesFolder,
              const QList<SettingsFile::Answer>& answers)
{
    QuietServices quiet;
    RecordingBoxes& boxes = quiet.boxes;
    Outcome outcome;
    TfrmConfigTools window(executable, quiet.services(), nullptr,
                           WindowSetup{filesFolder, answers});
    SettingsFile* settings = window.settings();
    if (!boxes.shown.isEmpty() || !settings) {
        outcome.status = WriteFailed;
        outcome.message = boxes.shown.value(0, QStringLiteral("The settings could not be loaded"));
        return outcome;
    }
    try {
        window.bbtnApplyClick();
        // A carried value the window never writes: a server system answered as "1" (Linux)
        // would otherwise stay as stored.
        for (const SettingsFile::Answer& a : answers)
            if (NameRule::same(QStringView(a.key),
                               QStringView(QString::fromLatin1(Key::OS_SERVER))) &&
                settings->readText(a.section, a.key) != a.value)
                settings->writeText(a.section, a.key, a.value);
        outcome.message = boxes.last();
    } catch (const SilentAbort&) {
        outcome.status = Refused;
        outcome.message = boxes.last();
    } catch (...) {
        reportError(std::current_exception(), boxes, nullptr);
        outcome.status = WriteFailed;
        outcome.message = boxes.last();
    }
    outcome.keysUsed = settings->keysUsed();
    return outcome;
}

bool readInput(const QString& file, QByteArray* bytes, QString* error)
{
    if (file != QLatin1String("-")) {
        if (readSharedFile(file, bytes, error) == ReadOutcome::Read)
            return true;
        if (error->isEmpty())
            *error = QStringLiteral("it does not exist");
        return false;
    }
    char buffer[65536];
    for (ssize_t n; (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            *error = QStringLiteral("standard input cannot be read");
            return false;
        }
        bytes->append(buffer, n);
        if (bytes->size() > MaxSharedFileSize) {
            *error = QStringLiteral("it is larger than %1 bytes").arg(MaxSharedFileSize);
            return false;
        }
    }
    return true;
}

QList<SettingsFile::Answer> answersIn(const QByteArray& bytes)
{
    const IniDocument document = IniDocument::fromBytes(bytes);
    QList<SettingsFile::Answer> answers;
    for (const QByteArray& section : document.sections())
        for (const QByteArray& key : document.keys(section))
            if (const auto value = document.value(section, key))
                answers.append(
                    {document.decode(section), document.decode(key), document.decode(*value)});
    return answers;
}

bool used(const QList<QPair<QString, QString>>& keys, const SettingsFile::Answer& a)
{
    for (const auto& [section, key] : keys)
        if (NameRule::same(QStringView(section), QStringView(a.section)) &&
            NameRule::same(QStringView(key), QStringView(a.key)))
            return true;
    return false;
}

QByteArray bytesOf(const QString& path)
{
    QByteArray bytes;
    readSharedFile(path, &bytes);
    return bytes;
}

// A unified diff of both files, before and after, as text.
QString unifiedDiff(const QString& before, const QString& after, QTemporaryDir& scratch)
{
    QString out;
    for (const char* name : {"Register.ini", "DbAliases.cfg"}) {
        QStringList texts;
        for (const QString& folder : {before, after}) {
            const IniDocument document =
                IniDocument::fromBytes(bytesOf(folder + QLatin1Char('/') + QLatin1String(name)));
            const QByteArray bytes = document.toBytes();
            texts.append(document.decode(bytes));
        }
        if (texts[0] == texts[1])
            continue;
        const QString a = scratch.filePath(QStringLiteral("diff-a")),
                      b = scratch.filePath(QStringLiteral("diff-b"));
        if (!writeFileAtomically(a, texts[0].toUtf8()) ||
            !writeFileAtomically(b, texts[1].toUtf8()))
            continue;
        QProcess diff;
        diff.start(QStringLiteral("diff"),
                   {QStringLiteral("-u"), QStringLiteral("--strip-trailing-cr"),
                    QStringLiteral("--label"), QStringLiteral("a/") + QLatin1String(name),
                    QStringLiteral("--label"), QStringLiteral("b/") + QLatin1String(name), a, b});
        diff.waitForFinished(-1);
        out += QString::fromUtf8(diff.readAllStandardOutput());
    }
    return out;
}

QJsonValue jsonText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

void report(const Options& o, bool changed, const QList<FileChange>& changes,
            const QString& message, const QString& diff)
{
    if (o.json) {
        QJsonArray list;
        for (const FileChange& c : changes) {
            QJsonObject item{{QStringLiteral("file"), c.fileName()},
                             {QStringLiteral("before"), jsonText(c.before)},
                             {QStringLiteral("after"), jsonText(c.after)}};
            if (c.file == FileChange::File::Settings) {
                item.insert(QStringLiteral("section"), c.section);
                item.insert(QStringLiteral("key"), c.key);
            } else {
                item.insert(QStringLiteral("alias"), c.section);
                item.insert(QStringLiteral("parameter"), c.key);
            }
            list.append(item);
        }
        QJsonObject result{{QStringLiteral("changed"), changed},
                           {QStringLiteral("check"), o.check},
                           {QStringLiteral("changes"), list},
                           {QStringLiteral("message"), message}};
        if (o.diff)
            result.insert(QStringLiteral("diff"), diff);
        printOut(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)) +
                 QLatin1Char('\n'));
        return;
    }
    QString text;
    for (const FileChange& c : changes)
        text += describeChange(c) + QLatin1Char('\n');
    if (o.diff)
        text += diff;
    text +=
        QString(message).replace(QLatin1String("\r\n"), QLatin1String("\n")) + QLatin1Char('\n');
    printOut(text);
}

int fail(const Options& o, int status, const QString& message)
{
    if (o.json)
        report(o, false, {}, message, QString());
    printError(message);
    return status;
}

int apply(const Options& o, const QString& executable, const QString& folder)
{
    QByteArray input;
    QString reason;
    if (!readInput(o.file, &input, &reason)) {
        printError(QStringLiteral("calvex: cannot read the answers %1: %2").arg(o.file, reason));
        return UsageError;
    }
    const QList<SettingsFile::Answer> answers = answersIn(input);

    // OK first on copies of the files: what it would write, or why it would refuse, with no
    // byte of the installation changed.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !copySharedFiles(folder, scratch.path(), &reason))
        return fail(o, WriteFailed,
                    reason.isEmpty() ? QStringLiteral("No scratch folder") : reason);
    Outcome tried = runOk(executable, scratch.path(), answers);
    // What went wrong with a copy is told of the file it was copied from.
    tried.message.replace(scratch.path(), folder);
    QStringList unknown;
    for (const SettingsFile::Answer& a : answers)
        if (!used(tried.keysUsed, a))
            unknown.append(QStringLiteral("[%1] %2").arg(a.section, a.key));
    if (!unknown.isEmpty()) {
        printError(QStringLiteral("calvex: the window neither loads nor OK writes %1")
                       .arg(unknown.join(QStringLiteral(", "))));
        return UsageError;
    }
    if (tried.status != Done)
        return fail(o, tried.status, tried.message);
    // An answer OK would not store as given (a value it computes from others, or one it
    // overrides) would be a surprise on every run: it is refused up front.
    const IniDocument stored =
        IniDocument::fromBytes(bytesOf(scratch.filePath(QStringLiteral("Register.ini"))));
    for (const SettingsFile::Answer& a : answers) {
        const auto bytesSection = stored.encode(a.section), bytesKey = stored.encode(a.key);
        const auto value =
            bytesSection && bytesKey ? stored.value(*bytesSection, *bytesKey) : std::nullopt;
        const QString kept = value ? stored.decode(*value) : QString();
        if (kept != a.value) {
            printError(QStringLiteral("calvex: OK stores \"%1\" for [%2] %3, not \"%4\": it "
                                      "takes that value from the other settings")
                           .arg(kept, a.section, a.key, a.value));
            return UsageError;
        }
    }
    const QList<FileChange> changes = changesBetweenFolders(folder, scratch.path());
    const QString diff = o.diff ? unifiedDiff(folder, scratch.path(), scratch) : QString();
    if (o.check || changes.isEmpty()) {
        report(o, !changes.isEmpty(), changes,
               changes.isEmpty() ? (o.check ? QStringLiteral("Nothing would change.")
                                            : QStringLiteral("Nothing changed."))
                                 : QStringLiteral("OK would make these changes."),
               diff);
        return Done;
    }
    const Outcome done = runOk(executable, folder, answers);
    if (done.status != Done)
        return fail(o, done.status, done.message);
    report(o, true, changes, done.message, diff);
    return Done;
}

int show(const Options& o, const QString& executable, const QString& folder)
{
    // Loading writes the first-run defaults on a fresh installation: it runs on copies.
    QTemporaryDir scratch;
    QString reason;
    if (!scratch.isValid() || !copySharedFiles(folder, scratch.path(), &reason))
        return fail(o, WriteFailed, reason);
    QuietServices quiet;
    RecordingBoxes& boxes = quiet.boxes;
    QList<QPair<QString, QString>> loaded;
    {
        TfrmConfigTools window(executable, quiet.services(), nullptr,
                               WindowSetup{scratch.path(), {}});
        if (!boxes.shown.isEmpty())
            return fail(o, WriteFailed, boxes.shown.first());
        loaded = window.settings()->keysUsed();
    }
    const IniDocument ini =
        IniDocument::fromBytes(bytesOf(scratch.filePath(QStringLiteral("Register.ini"))));
    const IniDocument cfg =
        IniDocument::fromBytes(bytesOf(folder + QStringLiteral("/DbAliases.cfg")));
    QJsonObject settings;
    QString text;
    for (const auto& [section, key] : loaded) {
        const auto value = ini.value(section.toLatin1(), key.toLatin1());
        QJsonObject inSection = settings.value(section).toObject();
        if (inSection.contains(key))
            continue;
        inSection.insert(key,
                         value ? QJsonValue(ini.decode(*value)) : QJsonValue(QJsonValue::Null));
        settings.insert(section, inSection);
        text += QStringLiteral("[%1] %2=%3\n")
                    .arg(section, key, value ? ini.decode(*value) : QString());
    }
    QJsonObject aliases;
    for (const QByteArray& alias : cfg.sections()) {
        QJsonObject parameters;
        for (const QByteArray& key : cfg.keys(alias)) {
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

int undo(const Options& o, const QString& folder)
{
    const UndoPlan plan = planUndo(folder);
    if (!plan.refusal.isEmpty())
        return fail(o, Refused, plan.refusal);
    // The diff compares the files now with what the undo puts back: the backups.
    QTemporaryDir scratch;
    QString diff;
    if (o.diff && scratch.isValid()) {
        QDir().mkpath(scratch.filePath(QStringLiteral("before")));
        QDir().mkpath(scratch.filePath(QStringLiteral("after")));
        for (const char* name : {"Register.ini", "DbAliases.cfg"}) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(name);
            if (!plan.paths.contains(path))
                continue;
            QByteArray previous;
            readBackup(path, &previous);
            writeFileAtomically(scratch.filePath(QStringLiteral("before/")) + QLatin1String(name),
                                bytesOf(path));
            writeFileAtomically(scratch.filePath(QStringLiteral("after/")) + QLatin1String(name),
                                previous);
        }
        diff = unifiedDiff(scratch.filePath(QStringLiteral("before")),
                           scratch.filePath(QStringLiteral("after")), scratch);
    }
    if (o.check || plan.changes.isEmpty()) {
        report(o, !plan.changes.isEmpty(), plan.changes,
               plan.changes.isEmpty() ? QStringLiteral("Nothing would change.")
                                      : QStringLiteral("Undo would make these changes."),
               diff);
        return Done;
    }
    QString error;
    if (!carryOutUndo(plan, &error))
        return fail(o, WriteFailed, error);
    report(o, true, plan.changes, QStringLiteral("The last OK was undone."), diff);
    return Done;
}

// "Test GDB" without a window: the aliases as the window would load them, each opened with the
// Firebird client; a server that asks for a password gets ISC_PASSWORD, the client's own
// convention, and nothing is ever prompted.
int test(const Options& o, const QString& executable, const QString& folder)
{
    QTemporaryDir scratch;
    QString reason;
    if (!scratch.isValid() || !copySharedFiles(folder, scratch.path(), &reason))
        return fail(o, WriteFailed, reason);
    QuietServices quiet;
    QList<AliasConnection> targets;
    {
        TfrmConfigTools window(executable, quiet.services(), nullptr,
                               WindowSetup{scratch.path(), {}});
        if (!quiet.boxes.shown.isEmpty())
            return fail(o, WriteFailed, quiet.boxes.shown.first());
        targets = window.databasePage->aliasConnections();
    }
    QList<std::optional<ProbeResult>> results(targets.size());
    DatabaseTestRun run(
        targets, [] { return makeFirebirdProbe(); },
        [](const QString&) -> std::optional<SecretText> {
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
    if (run.isRunning())
        loop.exec();

    bool allOpened = true;
    QJsonArray list;
    QString text;
    for (int i = 0; i < targets.size(); ++i) {
        const bool opened = results[i] && results[i]->ok;
        allOpened = allOpened && opened;
        const QString found =
            results[i] ? DatabaseTestDialog::describe(*results[i]) : QStringLiteral("not tested");
        list.append(QJsonObject{{QStringLiteral("alias"), targets[i].alias},
                                {QStringLiteral("connection"), targets[i].connection},
                                {QStringLiteral("opened"), opened},
                                {QStringLiteral("result"), found}});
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
    if (!allOpened)
        printError(message);
    return allOpened ? Done : Refused;
}

} // namespace

bool isHeadless(int argc, char** argv)
{
    Q_UNUSED(argv);
    return argc > 1;
}

void quietenHeadlessMessages()
{
    // The window is never shown: what the display platform says of it is no news to anyone.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (text.startsWith(QLatin1String("QStandardPaths:")) ||
            text.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (type != QtDebugMsg && type != QtInfoMsg)
            printError(text);
    });
}

int answerWithoutStarting(const QStringList& arguments)
{
    if (arguments.size() == 1 && arguments[0] == QLatin1String("--help")) {
        printOut(Usage);
        return Done;
    }
    if (arguments.size() == 1 && arguments[0] == QLatin1String("--version")) {
        printOut(QStringLiteral("calvex %1\n").arg(QLatin1String(AppVersionText)));
        return Done;
    }
    return -1;
}

int runHeadless(const QStringList& arguments, bool guardHeld)
{
    QString error;
    const auto options = parse(arguments, &error);
    if (!options) {
        printError(QStringLiteral("calvex: ") + error);
        printError(Usage.trimmed());
        return UsageError;
    }
    if (!guardHeld) {
        printError(QStringLiteral("Program Already Running !"));
        return Running;
    }
    const QString executable = QCoreApplication::applicationFilePath();
    const QString folder = folderOfExecutable(executable);
    if (options->mode == QLatin1String("apply"))
        return apply(*options, executable, folder);
    if (options->mode == QLatin1String("show"))
        return show(*options, executable, folder);
    if (options->mode == QLatin1String("test"))
        return test(*options, executable, folder);
    return undo(*options, folder);
}
