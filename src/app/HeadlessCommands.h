#pragma once

#include "FileChanges.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

// What the headless commands share: their options, how they print, and the commands themselves
// (one file each for those that write and those that only look).
namespace headless {

struct Options
{
    QString mode; // "apply", "undo", "show"
    QString file;
    bool check = false;
    bool diff = false;
    bool json = false;
};

void printOut(const QString& text);
void printError(const QString& text);
// The file's bytes, or none when it cannot be read.
QByteArray bytesOf(const QString& path);
// A unified diff of both files, before and after, as text.
QString unifiedDiff(const QString& before, const QString& after, QTemporaryDir& scratch);
// The changes, the diff and the message, as text or as one JSON object.
void report(const Options& o, bool changed, const QList<FileChange>& changes,
            const QString& message, const QString& diff);
// Reports a failure (also as JSON when asked) and gives back `status`.
int fail(const Options& o, int status, const QString& message);

int apply(const Options& o, const QString& executable, const QString& folder);
int undo(const Options& o, const QString& folder);
int show(const Options& o, const QString& executable, const QString& folder);
int test(const Options& o, const QString& executable, const QString& folder);

} // namespace headless
