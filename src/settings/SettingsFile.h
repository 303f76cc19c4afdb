#pragma once

#include "ProfileFile.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

// The suite's shared settings file, Register.ini. It holds nothing but the path: every read
// consults the file and every write reaches it at once, one value at a time.
class SettingsFile
{
public:
    // Remembers the path; touches no file and cannot fail. Releasing the object (destroying
    // it) needs no step of its own: every write is already on disk.
    static std::unique_ptr<SettingsFile> open(const QString& path);

    const QString& path() const { return m_file.path(); }

    // The stored text, or `defaultValue` when the key is absent (present but empty is ""),
    // the default as the profile functions return it (see ProfileFile::defaultText).
    QString readText(const QString& section, const QString& key,
                     const QString& defaultValue = QString()) const;
    // Throws CalvexError "Unable to write to <path>" when the file cannot be written, and a
    // CalvexError naming the text when the file's code page cannot hold one of its characters.
    // Writing the value a key already holds leaves the file untouched.
    void writeText(const QString& section, const QString& key, const QString& value);
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;
    void writeBool(const QString& section, const QString& key, bool value);
    // Values that reads take in place of the file's, as if a technician had put them into the
    // window (the unattended set-up's answers); writes still go to the file. Names match as
    // the file's names do. An empty list reads the file alone again.
    struct Answer
    {
        QString section;
        QString key;
        QString value;
    };
    void setAnswers(QList<Answer> answers) { m_answers = std::move(answers); }
    // Every (section, key) read or written since recording was switched on, once each, in the
    // order first used. Off by default: the window's own reads need no such list.
    void recordKeys(bool on) { m_recording = on; }
    const QList<QPair<QString, QString>>& keysUsed() const { return m_used; }

private:
    explicit SettingsFile(const QString& path);
    std::optional<QString> answer(const QString& section, const QString& key) const;
    void use(const QString& section, const QString& key) const;

    ProfileFile m_file;
    QList<Answer> m_answers;
    bool m_recording = false;
    mutable QList<QPair<QString, QString>> m_used;
    mutable QSet<QString> m_usedNames; // as the file matches names
};

// The settings file's integer reading: leading blanks, an optional sign, then decimal digits
// or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may follow; 32-bit range.
std::optional<qint64> parseProfileInteger(const QString& text);

// A boolean value: true when it is an integer other than 0; `defaultValue` when it is no integer.
bool decodeBoolean(const std::optional<QString>& stored, bool defaultValue);
