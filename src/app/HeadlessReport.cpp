/*
 * Reports the outcome of an unattended run, either as one compact JSON line on stdout or as plain
 * text, with errors going to stderr. unifiedDiff compares Register.ini and DbAliases.cfg between
 * two folders by writing each side's text to scratch files and running the system diff tool on
 * them. report prints the listed changes, the optional diff and the message. fail reports a
 * failure and returns the exit status it is given.
 */
#include "HeadlessCommands.h"

#include "AtomicFile.h"
#include "IniDocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cstdio>

namespace headless {

namespace {

// An absent value becomes JSON null, so a value that did not exist stays distinct from an empty
// string.
QJsonValue jsonText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

void printOut(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    // Flushes so the output appears at once, even when stdout is a pipe.
    std::fflush(stdout);
}

void printError(const QString& text)
{
    QString shown = text;
    // Windows line ends become plain ones, so "a\r\nb" prints as two lines.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::fputs((shown + QLatin1Char('\n')).toUtf8().constData(), stderr);
}

QByteArray bytesOf(const QString& path)
{
    QByteArray bytes;
    readSharedFile(path, &bytes);
    return bytes;
}

QString unifiedDiff(const QString& before, const QString& after, QTemporaryDir& scratch)
{
    QString out;
    // Each file is compared on its own, and their diffs are joined in this order.
    for (const char* name : {"Register.ini", "DbAliases.cfg"}) {
        QStringList texts;
        for (const QString& folder : {before, after}) {
            // Both sides are compared as IniDocument renders them, not as raw bytes.
            texts.append(
                IniDocument::fromBytes(bytesOf(folder + QLatin1Char('/') + QLatin1String(name)))
                    .text());
        }
        // An unchanged file adds nothing to the output.
        if (texts[0] == texts[1])
            continue;
        // The same two scratch names serve both files; the second file overwrites the first file's
        // copies.
        const QString a = scratch.filePath(QStringLiteral("diff-a")),
                      b = scratch.filePath(QStringLiteral("diff-b"));
        // If a scratch copy cannot be written, that file is left out of the diff.
        if (!writeFileAtomically(a, texts[0].toUtf8()) ||
            !writeFileAtomically(b, texts[1].toUtf8()))
            continue;
        QProcess diff;
        // The labels make the headers read a/<name> and b/<name> instead of scratch paths, and
        // carriage returns at line ends are ignored.
        diff.start(QStringLiteral("diff"),
                   {QStringLiteral("-u"), QStringLiteral("--strip-trailing-cr"),
                    QStringLiteral("--label"), QStringLiteral("a/") + QLatin1String(name),
                    QStringLiteral("--label"), QStringLiteral("b/") + QLatin1String(name), a, b});
        // Waits with no time limit; only diff's standard output is kept.
        diff.waitForFinished(-1);
        out += QString::fromUtf8(diff.readAllStandardOutput());
    }
    return out;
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
            // Alias-file changes reuse the section and key fields as the alias and its parameter.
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
        // The diff key appears only when a diff was asked for.
        if (o.diff)
            result.insert(QStringLiteral("diff"), diff);
        printOut(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)) +
                 QLatin1Char('\n'));
        return;
    }
    QString text;
    // Plain text gives one line per change, then the diff, then the message.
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
    // In JSON mode stdout gets a report with changed false and an empty list, and the message
    // still goes to stderr in both modes.
    if (o.json)
        report(o, false, {}, message, QString());
    printError(message);
    return status;
}

} // namespace headless
