/*
 * Checks the paths typed on the setup pages and, when they pass, saves every page to the settings
 * file in four stages behind a progress gauge. applyValues copies the widgets into an ApplyValues,
 * and applyValidationMessage turns the first failing group of checks into a box text;
 * bbtnApplyClick runs both before anything is written. It then backs up the settings file, resets
 * the archive selection and calls the pages' save handlers in a fixed order. showRunning locks the
 * bottom bar for the run and unlocks it after success or any exception.
 */
#include "Apply.h"
#include "Literals.h"

#include "AliasRegistration.h"
#include "AtomicFile.h"
#include "DatabasePage.h"
#include "DirectoriesPage.h"
#include "dlg_ArchiveGDB.h"
#include "Errors.h"
#include "InputGate.h"
#include "Keys.h"
#include "ModulesPage.h"
#include "SettingsFile.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtDebug>

#include <functional>

namespace {

const QString FolderHeader =
    QStringLiteral("Directory Not Found !\r\nPlease check, directory not able to load.\r\n");
const QString FileHeader =
    QStringLiteral("File Not Exists ! \r\nPlease check, file not able to load.\r\n\r\n");

// Message for a missing local purge folder, used for both the production and the training set.
QString m1(const QString& folder)
{
    return FolderHeader + QStringLiteral("\r\nGDB Purge Path :-\r\n") + folder;
}

// Only one database set is checked, chosen by the two flags: standalone production needs its local
// purge folder, standalone training needs its four files and its local purge folder, and
// non-standalone training needs its remote purge folder. A non-standalone production set gets no
// check here and yields nothing.
std::optional<QString> databaseSetMessage(const ApplyValues& v)
{
    if (v.standalone && v.production) {
        if (!isExistingFolder(v.purgeLocalProduction))
            return m1(v.purgeLocalProduction);
    } else if (v.standalone) {
        // One missing file is enough, and the message then lists all four files, present or not.
        for (const QString& file : v.trainingFiles)
            if (!isExistingFile(file))
                return FileHeader + QStringLiteral("GDB Database Path Files :-\r\n") +
                       v.trainingFiles.join(QStringLiteral("\r\n"));
        if (!isExistingFolder(v.purgeLocalTraining))
            return m1(v.purgeLocalTraining);
    } else if (!v.production) {
        if (!isExistingFolder(v.purgeRemoteTraining))
            return FolderHeader + QStringLiteral("\r\nPurge To Path :-\r\n") +
                   v.purgeRemoteTraining;
    }
    return std::nullopt;
}

// Locks the bottom bar for a run with the gauge at 0, or unlocks it; repaint draws the label at
// once rather than on a later paint event.
void showRunning(const ApplyContext& c, bool running)
{
    if (running) {
        c.label->show();
        c.label->repaint();
        c.gauge->setValue(0);
        c.gauge->show();
        c.cancel->setEnabled(false);
        c.ok->setEnabled(false);
        c.archive->setEnabled(false);
        return;
    }
    // What was clicked or typed while the stages ran must not act afterwards.
    discardPendingInput();
    c.cancel->setEnabled(true);
    c.ok->setEnabled(true);
    c.archive->setEnabled(true);
    c.label->hide();
    c.gauge->hide();
}

} // namespace

ApplyValues applyValues(const DatabasePage& db, const DirectoriesPage& dirs)
{
    ApplyValues v;
    v.standalone = db.isStandalone();
    v.production = db.isProductionSet();
    v.purgeLocalProduction = db.DirPurgeLocalC->text();
    v.trainingFiles = QStringList{db.edtTrainApp->text(), db.edtTrainHis->text(),
                                  db.edtTrainStk->text(), db.edtTrainSys->text()};
    v.purgeLocalTraining = db.DirPurgeLocalT->text();
    v.purgeRemoteTraining = db.DirPurgeRemoteT->text();
    v.temporaryOnServer = db.CheckBox4->isChecked();
    v.temporaryFile = db.edtPosTmp->text();
    v.reportFolders = {dirs.dedtInventory->text(), dirs.dedtTransaction->text(),
                       dirs.dedtXZ->text(), dirs.dedtListing->text(), dirs.dedtMisc->text()};
    v.picturesInFolder = dirs.picturesInFolder();
    v.pictureFolder = dirs.DirectoryEdit8->text();
    return v;
}

std::optional<QString> applyValidationMessage(const ApplyValues& v)
{
    if (auto message = databaseSetMessage(v))
        return message;

    // A temporary file kept on the server is not checked.
    if (!v.temporaryOnServer && !isExistingFile(v.temporaryFile))
        return FileHeader + QStringLiteral("fDB Temporary File :-\r\n") + v.temporaryFile;

    const char* const labels[] = {"Stock Analysis : ", "Document Form : ", "Stock Journals : ",
                                  "Report Listing : ", "Miscellaneous : "};
    // Unlike the database checks, every missing report folder is collected, so one box names them
    // all, each on its own line after its label.
    QString missing;
    for (int i = 0; i < 5; ++i)
        if (!isExistingFolder(v.reportFolders[i]))
            missing += QStringLiteral("\r\n") + QLatin1String(labels[i]) + v.reportFolders[i];
    if (!missing.isEmpty())
        return FolderHeader + missing;

    // An empty picture folder passes, as does any folder when pictures are kept in the database.
    if (v.picturesInFolder && !v.pictureFolder.isEmpty() && !isExistingFolder(v.pictureFolder))
        return FolderHeader + QStringLiteral("\r\nStock Picture : ") + v.pictureFolder;
    return std::nullopt;
}

void bbtnApplyClick(const ApplyContext& c)
{
    // Nothing is written when a check fails; the box is shown before the throw.
    if (const auto message = applyValidationMessage(applyValues(*c.database, *c.directories))) {
        c.services.boxes->error(c.window, *message);
        throw SilentAbort();
    }

    const QString db = QLatin1String(Section::DATABASE);
    const QString defaultGdb = QLatin1String(DefaultGdb);
    // The settings as they were before this Apply, for a technician to restore by hand; a
    // folder that takes no copy does not stop the Apply.
    QString reason;
    if (!backUpFile(c.settings->path(), &reason))
        qWarning("No backup of %s: %s", qPrintable(c.settings->path()), qPrintable(reason));
    // Read before the reset below, which would otherwise make this always false.
    const bool yearWasChosen = c.settings->readText(db, Key::ARCHIVE_GDB, defaultGdb) != defaultGdb;
    c.settings->writeText(db, Key::ARCHIVE_GDB, defaultGdb);
    // The hint is read back after the write, so it shows what readText now returns.
    setPlainToolTip(c.archive, c.settings->readText(db, Key::ARCHIVE_GDB, defaultGdb));

    showRunning(c, true);
    try {
        struct Stage
        {
            std::function<void()> run;
            int pause;
        };
        // The database stage comes last so the archive aliases are repointed only after every key
        // it writes; the second field of each stage is passed to the pause service after that
        // stage.
        const Stage stages[] = {
            {[&] { c.directories->BitBtn1Click(*c.settings); }, 100},
            {[&] { c.directories->BitBtn3Click(*c.settings); }, 100},
            {[&] { c.modules->BitBtn4Click(*c.settings); }, 500},
            {[&] {
                 c.database->bbtnDatabaseClick(*c.settings, *c.engine);
                 // The archive aliases follow the reset selection, or the suite would go on
                 // reading the archived year; read after the stage, which writes their keys.
                 if (yearWasChosen)
                     repointArchiveAliasesToDefault(*c.engine, ArchiveSettings::load(*c.settings));
             },
             500},
        };
        const int count = int(std::size(stages));
        for (int k = 1; k <= count; ++k) {
            stages[k - 1].run();
            // Rounded to the nearest percent: with four stages the gauge reads 25, 50, 75 and 100,
            // since (1*100+2)/4 is 25.
            c.gauge->setValue((k * 100 + count / 2) / count);
            c.gauge->repaint();
            c.services.pause->pause(stages[k - 1].pause);
        }
    } catch (...) {
        // The user can correct the cause and try again, or cancel.
        showRunning(c, false);
        // The bar is restored first, then the stage's own exception is rethrown unchanged.
        throw;
    }
    showRunning(c, false);

    c.services.boxes->information(c.window, QStringLiteral("Calvex Update Completed."));
}
