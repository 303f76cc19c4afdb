// The main window's "Changes…" and "Undo last OK": what OK would write, found by running OK
// on copies of the files with the values as they stand in the window, and the last OK taken
// back from its backups. The command line's --apply --check and --undo use the same code.
#include "Apply.h"
#include "ChangesDialog.h"
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "Errors.h"
#include "FileAliasEngine.h"
#include "QuietServices.h"
#include "SettingsFile.h"
#include "UndoLastOk.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

TfrmConfigTools::OkPreview TfrmConfigTools::previewOk()
{
    OkPreview preview;
    QTemporaryDir scratch;
    const QString folder = filesFolder();
    if (!scratch.isValid()) {
        preview.refusal = QStringLiteral("No folder for a trial run of OK can be made.");
        return preview;
    }
    QString reason;
    if (!copySharedFiles(folder, scratch.path(), &reason)) {
        preview.refusal = reason;
        return preview;
    }
    // OK itself, on the pages as they stand, over the copies: nothing of the installation is
    // written, and the bar, gauge and hint it drives are stand-ins the user never sees.
    auto settings = SettingsFile::open(scratch.filePath(QStringLiteral("Register.ini")));
    FileAliasEngine engine(scratch.filePath(QStringLiteral("DbAliases.cfg")));
    QuietServices quiet;
    Services services = m_services;
    services.boxes = &quiet.boxes;
    services.pause = &quiet.pause;
    QWidget standIn;
    QLabel label(&standIn);
    QProgressBar gauge(&standIn);
    QPushButton ok(&standIn), cancel(&standIn), archive(&standIn);
    try {
        ::bbtnApplyClick({databasePage, directoriesPage, modulesPage, &label, &gauge, &ok, &cancel,
                          &archive, settings.get(), &engine, services, &standIn});
    } catch (const SilentAbort&) {
        preview.refusal = quiet.boxes.last();
        return preview;
    } catch (const CalvexError& e) {
        preview.refusal = e.message();
        preview.refusal.replace(scratch.path(), folder);
        return preview;
    } catch (const std::exception& e) {
        preview.refusal = QString::fromLocal8Bit(e.what());
        return preview;
    }
    settings.reset();
    preview.changes = changesBetweenFolders(folder, scratch.path());
    return preview;
}

void TfrmConfigTools::btnChangesClick()
{
    if (!m_settings || !m_engine)
        return; // creation failed before the settings file was opened
    const OkPreview preview = previewOk();
    ChangesDialog dialog(preview.changes, preview.refusal, ChangesDialog::Purpose::Preview, this);
    dialog.exec();
}

void TfrmConfigTools::btnUndoClick()
{
    if (!m_settings || !m_engine)
        return;
    const UndoPlan plan = planUndo(filesFolder());
    if (!plan.refusal.isEmpty()) {
        m_services.boxes->error(this, plan.refusal);
        return;
    }
    ChangesDialog dialog(plan.changes, QString(), ChangesDialog::Purpose::ConfirmUndo, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    const bool undone = carryOutUndo(plan, &error);
    // The window shows what the files hold now, as at start; an undo that failed half-way
    // shows that half too.
    loadSettings();
    databasePage->cbServerCloseUp(true); // the mode's own fields on view
    if (!undone)
        throw CalvexError(error);
    m_services.boxes->information(this, QStringLiteral("The last OK was undone."));
}
