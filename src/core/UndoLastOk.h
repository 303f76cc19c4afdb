#pragma once

#include "FileChanges.h"

#include <QString>
#include <QStringList>

// Taking back the last OK: both shared files return to the backups OK kept of them, and what
// they hold now becomes the backups, so that the undo can be taken back too. The window's
// "Undo last OK" and `calvex --undo` both use this.
struct UndoPlan
{
    QString refusal;           // why nothing can be undone; empty when it can
    QStringList paths;         // the files that have a backup to put back
    QList<FileChange> changes; // what the undo would change, by the files' own rules
};

// What undoing would do for the files in `folder`; reads only.
UndoPlan planUndo(const QString& folder);

// Carries out a plan that has no refusal. False with the reason at the first file that could
// not be put back (the files before it are back already).
bool carryOutUndo(const UndoPlan& plan, QString* error);
