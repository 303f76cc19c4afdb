#pragma once

#include "AtomicFile.h"
#include "IniDocument.h"

#include <QString>

#include <ctime>
#include <optional>

// Private-profile access to one INI file on disk (the rules are those of IniDocument).
// Every call consults the file, so another program's change is seen at once: the parsed
// document is kept and checked on every call against the file's identity and change stamps
// (device, inode, size, modification and change time to the nanosecond); only a changed file
// is read and parsed again. Every write reaches the disk at once and atomically (see
// writeFileAtomically). Text is converted with the file's encoding (see IniDocument).
// Not for use from several threads at once.
// File times come from the kernel's coarse clock, or in whole seconds on some file systems:
// another change within the same tick as the one we saw can leave every stamp as it was. True
// when a file last changed at `changed` (its ctime) has stamps that tell any later change, as
// seen at `now` on the coarse real-time clock.
bool changeStampIsSettled(const timespec& changed, const timespec& now);

class ProfileFile
{
public:
    // A value reads back as at most this many characters.
    static constexpr int MaxValueLength = 2047;

    enum class WriteResult {
        Written,
        Unchanged,   // the key already held the value: the file was not touched
        Unencodable, // the file's encoding cannot hold some character of the text
        Failed,      // the file could not be read or written; it is unchanged
    };

    explicit ProfileFile(QString path);

    const QString& path() const { return m_path; }

    // The stored value, or nothing when the file, the section or the key is absent.
    std::optional<QString> read(const QString& section, const QString& key) const;
    // The stored value, or `defaultValue` as the profile functions return a default.
    QString read(const QString& section, const QString& key, const QString& defaultValue) const;
    // Returns false (and a short reason in `error`) when the file could not be written;
    // the file is then unchanged. A write that changes nothing leaves the file untouched.
    bool write(const QString& section, const QString& key, const QString& value,
               QString* error = nullptr);
    // As write(); for Unencodable, `error` says which characters the file cannot hold
    // ("its code page, Windows-1252, has no Ł or ź").
    WriteResult writeValue(const QString& section, const QString& key, const QString& value,
                           QString* error = nullptr);

    // A default text as the profile functions return it for an absent key: trailing spaces
    // removed (never the first character), one outer pair of quotes removed, cut to
    // MaxValueLength characters.
    static QString defaultText(const QString& text);

private:
    // Brings m_document up to date with the file; false when it cannot be read.
    bool refresh(QString* error) const;
    std::optional<QString> lookUp(const QString& section, const QString& key) const;

    QString m_path;
    QByteArray m_nativePath;        // m_path as the system names it
    mutable IniDocument m_document; // the file's bytes, as last read or written
    mutable FileStamp m_stamp;      // of the file when they were read or written
    mutable bool m_cached = false;
    // The stamps alone cannot vouch for the document: they were taken right after our own write,
    // or so soon after a change that another change in the same clock tick would not show.
    mutable bool m_confirm = false;
};
