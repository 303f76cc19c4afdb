/*
 * Carries out the two commands that write. apply runs the window's OK twice with the answers from
 * FILE. The first run works on copies of Register.ini and DbAliases.cfg in a scratch folder, and
 * from that run it checks the answers, works out the changes and builds the diff. Only if there is
 * something to change and --check is not given does it run OK again over the installation itself.
 * undo follows the plan from planUndo: it can show the backups against the current files as a
 * diff, and it then restores them with carryOutUndo.
 */
#include "HeadlessCommands.h"

#include "AtomicFile.h"
#include "ConfigureTools.h"
#include "ErrorReporting.h"
#include "Errors.h"
#include "Headless.h"
#include "IniDocument.h"
#include "Keys.h"
#include "NameRule.h"
#include "QuietServices.h"
#include "SettingsFile.h"
#include "UndoLastOk.h"

#include <QDir>

#include <unistd.h>

// The commands that write: --apply (OK with the answers given) and --undo.
namespace headless {

namespace {

// What one OK run ended with: its status, the last message it put in a box, and the section and
// key pairs used.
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
    // QuietServices records message boxes instead of showing them, so each message can be read
    // back from `boxes`.
    QuietServices quiet;
    RecordingBoxes& boxes = quiet.boxes;
    Outcome outcome;
    TfrmConfigTools window(executable, quiet.services(), nullptr,
                           WindowSetup{filesFolder, answers});
    SettingsFile* settings = window.settings();
    // Any box shown while the window is being built means loading failed, and OK is not run at
    // all.
    if (!boxes.shown.isEmpty() || !settings) {
        outcome.status = WriteFailed;
        outcome.message = boxes.shown.value(0, QStringLiteral("The settings could not be loaded"));
        return outcome;
    }
    try {
        // A SilentAbort from a check of OK is a refusal, and its message is the last recorded box.
        // Any other exception is first turned into a box by reportError, so that its text can be
        // read the same way.
        window.bbtnApplyClick();
        // A carried value the window never writes: a server system answered as "1" (Linux)
        // would otherwise stay as stored.
        const QString section = QString::fromLatin1(Section::DATABASE);
        const QString key = QString::fromLatin1(Key::OS_SERVER);
        for (const SettingsFile::Answer& a : answers)
            if (NameRule::same(QStringView(a.section), QStringView(section)) &&
                NameRule::same(QStringView(a.key), QStringView(key)) &&
                settings->readText(section, key) != a.value)
                settings->writeText(section, key, a.value);
        outcome.message = boxes.last();
    } catch (const SilentAbort&) {
        outcome.status = Refused;
        outcome.message = boxes.last();
    } catch (...) {
        reportError(std::current_exception(), boxes, nullptr);
        outcome.status = WriteFailed;
        outcome.message = boxes.last();
    }
    // This is collected whatever the status, because apply needs it to name the answers that
    // nothing used.
    outcome.keysUsed = settings->keysUsed();
    return outcome;
}

bool readInput(const QString& file, QByteArray* bytes, QString* error)
{
    // A named file is read by readSharedFile. A result other than Read with no reason given is
    // reported as a missing file.
    if (file != QLatin1String("-")) {
        if (readSharedFile(file, bytes, error) == ReadOutcome::Read)
            return true;
        if (error->isEmpty())
            *error = QStringLiteral("it does not exist");
        return false;
    }
    char buffer[65536];
    // Standard input is read in 64 KiB chunks until end of file, and any negative return from read
    // fails. The size is checked after each chunk, so at most one chunk past MaxSharedFileSize is
    // held before the refusal.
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

// Each key that has a value becomes one answer, decoded to text, in the document's own order. Keys
// without a value are skipped.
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

// Compares section and key by NameRule::same, the same rule runOk uses for the server system key.
bool used(const QList<QPair<QString, QString>>& keys, const SettingsFile::Answer& a)
{
    for (const auto& [section, key] : keys)
        if (NameRule::same(QStringView(section), QStringView(a.section)) &&
            NameRule::same(QStringView(key), QStringView(a.key)))
            return true;
    return false;
}

} // namespace

int apply(const Options& o, const QString& executable, const QString& folder)
{
    QByteArray input;
    QString reason;
    // Answers that cannot be read count as a usage error (64), not a write failure, and nothing
    // has been touched yet.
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
    // Every answer must be something loading read or OK wrote. If any is not, the command stops
    // with 64 and lists each such answer as "[section] key".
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
    // The diff is taken from the trial run, before the installation is written.
    const QString diff = o.diff ? unifiedDiff(folder, scratch.path(), scratch) : QString();
    // With --check, or when OK would change nothing, the command reports and exits with 0 without
    // running OK over the installation.
    if (o.check || changes.isEmpty()) {
        report(o, !changes.isEmpty(), changes,
               changes.isEmpty() ? (o.check ? QStringLiteral("Nothing would change.")
                                            : QStringLiteral("Nothing changed."))
                                 : QStringLiteral("OK would make these changes."),
               diff);
        return Done;
    }
    // The second run writes the real files. It is reported with the changes from the trial and
    // with this run's own message.
    const Outcome done = runOk(executable, folder, answers);
    if (done.status != Done)
        return fail(o, done.status, done.message);
    report(o, true, changes, done.message, diff);
    return Done;
}

int undo(const Options& o, const QString& folder)
{
    // A refusal from the plan exits with Refused (1) before anything is written or compared.
    const UndoPlan plan = planUndo(folder);
    if (!plan.refusal.isEmpty())
        return fail(o, Refused, plan.refusal);
    // The diff compares the files now with what the undo puts back: the backups.
    QTemporaryDir scratch;
    QString diff;
    // The diff is built only when --diff is asked for and the scratch folder is usable. "before"
    // gets each planned file's current bytes and "after" gets its backup. Files not in plan.paths
    // are left out.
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
    // As in apply, --check or an empty plan reports and exits with 0 without changing anything.
    if (o.check || plan.changes.isEmpty()) {
        report(o, !plan.changes.isEmpty(), plan.changes,
               plan.changes.isEmpty() ? QStringLiteral("Nothing would change.")
                                      : QStringLiteral("Undo would make these changes."),
               diff);
        return Done;
    }
    QString error;
    // A failure while restoring exits with WriteFailed (2).
    if (!carryOutUndo(plan, &error))
        return fail(o, WriteFailed, error);
    report(o, true, plan.changes, QStringLiteral("The last OK was undone."), diff);
    return Done;
}

} // namespace headless
