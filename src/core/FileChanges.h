#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What a write of the shared files changed, as the suite's programs read them: each key of
// Register.ini and each parameter of an alias in DbAliases.cfg whose value differs (or that is
// new), compared by the files' own rules (names matched as the files match them, values as the
// profile functions read them). The headless set-up, its --check and the window's list of
// changes all use this one comparison.
struct FileChange
{
    enum class File { Settings, Aliases };
    File file;
    QString section;               // a section of Register.ini, or an alias of DbAliases.cfg
    QString key;                   // a key, or an alias parameter
    std::optional<QString> before; // nothing: the key or parameter is new
    std::optional<QString> after;  // nothing: it is gone

    QString fileName() const;
    bool operator==(const FileChange& other) const;
};

QList<FileChange> changesBetween(FileChange::File file, const QByteArray& before,
                                 const QByteArray& after);

// A change as one line of text: "Register.ini [DATABASE] SERVER_NAME: "A" -> "B"".
QString describeChange(const FileChange& change);

// The changes of both shared files (Register.ini, DbAliases.cfg) from the folder `before` to
// the folder `after`; a file missing in either is an empty one.
QList<FileChange> changesBetweenFolders(const QString& before, const QString& after);

// Copies both shared files of `folder` into `copy` (a missing one stays missing). False with
// the reason when one cannot be read or copied.
bool copySharedFiles(const QString& folder, const QString& copy, QString* error);
