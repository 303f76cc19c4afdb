/*
 * Compares two copies of the suite's two shared settings files key by key, and copies those files
 * from one folder to another. changesBetween parses both byte arrays as IniDocuments and reads
 * every value through the document's own lookup, which trims and unquotes it. It then decodes the
 * value with the file's encoding, so only a difference in the text that is read counts.
 * changesBetweenFolders runs that comparison for each entry of SharedFiles. copySharedFiles walks
 * the same table to copy the files.
 */
#include "FileChanges.h"

#include "AtomicFile.h"
#include "IniDocument.h"
#include "NameRule.h"

namespace {

// Gives nothing when the section or key is absent, or when the key's line carries no value;
// otherwise it gives the trimmed, unquoted value, decoded with the document's own encoding.
std::optional<QString> readValue(const IniDocument& document, const QByteArray& section,
                                 const QByteArray& key)
{
    const auto value = document.value(section, key);
    if (!value)
        return std::nullopt;
    return document.decode(*value);
}

// Linear: each call walks the whole list and compares with NameRule::same rather than byte
// equality.
bool listed(const QList<QByteArray>& names, const QByteArray& name)
{
    for (const QByteArray& n : names)
        if (NameRule::same(n, name))
            return true;
    return false;
}

QString quoted(const std::optional<QString>& value)
{
    return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("(none)");
}

} // namespace

QString FileChange::fileName() const
{
    return file == File::Settings ? QStringLiteral("Register.ini")
                                  : QStringLiteral("DbAliases.cfg");
}

bool FileChange::operator==(const FileChange& o) const
{
    return file == o.file && section == o.section && key == o.key && before == o.before &&
           after == o.after;
}

// For example, before "[A] x=1" and after "[A] x=2, y=3" gives (A, x, "1" -> "2") and then (A, y,
// nothing -> "3").
QList<FileChange> changesBetween(FileChange::File file, const QByteArray& before,
                                 const QByteArray& after)
{
    const IniDocument old = IniDocument::fromBytes(before);
    const IniDocument now = IniDocument::fromBytes(after);
    QList<FileChange> changes;
    auto compare = [&](const QByteArray& section, const QList<QByteArray>& keys) {
        for (const QByteArray& key : keys) {
            const auto a = readValue(old, section, key);
            const auto b = readValue(now, section, key);
            // Decoded strings are compared, so a value whose bytes changed but whose read text did
            // not yields no change.
            if (a != b)
                changes.append({file, now.decode(section), now.decode(key), a, b});
        }
    };
    const QList<QByteArray> sections = now.sections();
    for (const QByteArray& section : sections) {
        // The new copy's keys come first in file order, then the keys only the old copy has, so a
        // removed key is still checked.
        QList<QByteArray> keys = now.keys(section);
        for (const QByteArray& key : old.keys(section))
            if (!listed(keys, key))
                keys.append(key);
        compare(section, keys);
    }
    // A section gone from the new copy is still reported, with an empty after for each of its old
    // keys.
    for (const QByteArray& section : old.sections())
        if (!listed(sections, section))
            compare(section, old.keys(section));
    return changes;
}

QString describeChange(const FileChange& c)
{
    // A missing before prints as (new), and a missing after as (none) through quoted.
    return QStringLiteral("%1 [%2] %3: %4 -> %5")
        .arg(c.fileName(), c.section, c.key, c.before ? quoted(c.before) : QStringLiteral("(new)"),
             quoted(c.after));
}

namespace {

const std::pair<FileChange::File, const char*> SharedFiles[] = {
    {FileChange::File::Settings, "Register.ini"}, {FileChange::File::Aliases, "DbAliases.cfg"}};

QByteArray bytesIn(const QString& folder, const char* name)
{
    QByteArray bytes;
    // The read's outcome is not looked at; whatever readSharedFile leaves in the initially empty
    // array is compared.
    readSharedFile(folder + QLatin1Char('/') + QLatin1String(name), &bytes);
    return bytes;
}

} // namespace

QList<FileChange> changesBetweenFolders(const QString& before, const QString& after)
{
    QList<FileChange> changes;
    // The changes of Settings come before those of Aliases, in the order of SharedFiles.
    for (const auto& [file, name] : SharedFiles)
        changes += changesBetween(file, bytesIn(before, name), bytesIn(after, name));
    return changes;
}

bool copySharedFiles(const QString& folder, const QString& copy, QString* error)
{
    for (const auto& [file, name] : SharedFiles) {
        Q_UNUSED(file);
        const QString from = folder + QLatin1Char('/') + QLatin1String(name);
        QByteArray bytes;
        QString reason;
        // For a missing source nothing is written. A read failure stops the loop, and files copied
        // by earlier passes stay where they are.
        switch (readSharedFile(from, &bytes, &reason)) {
        case ReadOutcome::Missing:
            continue;
        case ReadOutcome::Failed:
            *error = QStringLiteral("Cannot read %1: %2").arg(from, reason);
            return false;
        case ReadOutcome::Read:
            break;
        }
        // A failed write also stops the loop and reports the write's reason against the source
        // path.
        if (!writeFileAtomically(copy + QLatin1Char('/') + QLatin1String(name), bytes, &reason)) {
            *error = QStringLiteral("Cannot copy %1: %2").arg(from, reason);
            return false;
        }
    }
    return true;
}
