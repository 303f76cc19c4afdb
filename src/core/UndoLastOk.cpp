/*
 * Plans and carries out the return of Register.ini and DbAliases.cfg to their backups. planUndo
 * only reads: it requires the settings backup, takes the aliases backup when present, and gathers
 * the changes each swap would make. carryOutUndo then swaps each listed file in that same order.
 */
#include "UndoLastOk.h"

#include "AtomicFile.h"

UndoPlan planUndo(const QString& folder)
{
    UndoPlan plan;
    // Settings come first, so a missing settings backup refuses before the aliases are looked at.
    for (auto [file, name] : {std::pair(FileChange::File::Settings, "Register.ini"),
                              std::pair(FileChange::File::Aliases, "DbAliases.cfg")}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        QByteArray previous, current;
        QString reason;
        switch (readBackup(path, &previous, &reason)) {
        case ReadOutcome::Missing:
            // The settings' backup is what an OK leaves; the aliases' is there only when the
            // configuration existed before.
            if (file == FileChange::File::Settings) {
                plan.refusal =
                    QStringLiteral("There is no OK to undo: %1.bak does not exist.").arg(path);
                return plan;
            }
            continue;
        case ReadOutcome::Failed:
            plan.refusal =
                QStringLiteral("The backup %1.bak cannot be put back: %2.").arg(path, reason);
            return plan;
        case ReadOutcome::Read:
            break;
        }
        // A missing current file is no refusal: current stays empty, and the changes compare
        // nothing with the backup.
        if (readSharedFile(path, &current, &reason) == ReadOutcome::Failed) {
            plan.refusal = QStringLiteral("%1 cannot be read: %2.").arg(path, reason);
            return plan;
        }
        plan.paths.append(path);
        plan.changes += changesBetween(file, current, previous);
    }
    return plan;
}

bool carryOutUndo(const UndoPlan& plan, QString* error)
{
    for (const QString& path : plan.paths) {
        QString reason;
        if (!swapWithBackup(path, &reason)) {
            *error = QStringLiteral("Unable to write to %1: %2").arg(path, reason);
            return false;
        }
    }
    return true;
}
