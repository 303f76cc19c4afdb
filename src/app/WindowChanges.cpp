// The main window's "Changes…" and "Undo last OK": what OK would write, found by running OK
// on copies of the files with the values as they stand in the window, and the last OK taken
// back from its backups. The command line's --apply --check and --undo use the same code.
#include "AppGlobals.h"
#include "Apply.h"
#include "AtomicFile.h"
#include "ChangesDialog.h"
#include "ConfigureTools.h"
#include "DatabasePage.h"
#include "Errors.h"
#include "FileAliasEngine.h"
#include "SettingsFile.h"
#include "UndoLastOk.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class RecordingBoxes : public MessageBoxes
{
public:
    void error(QWidget*, const QString& text) override { last = text; }
    void information(QWidget*, const QString& text) override { last = text; }
    void applicationError(QWidget*, const QString& text) override { last = text; }
    QString last;
};

class NoPause : public Pause
{
public:
    void pause(int) override {}
};

} // namespace

TfrmConfigTools::OkPreview TfrmConfigTools::previewOk()
{
    OkPreview preview;
    QTemporaryDir scratch;
    const QString folder = appGlobals().appFolder;
    if (!scratch.isValid()) {
        preview.refusal = QStringLiteral("No folder for a trial run of OK can be made.");
        return preview;
    }
    for (const char* name : {"Register.ini", "DbAliases.cfg"}) {
        QByteArray bytes;
        QString reason;
        const QString from = folder + QLatin1Char('/') + QLatin1String(name);
        const ReadOutcome read = readSharedFile(from, &bytes, &reason);
        if (read == ReadOutcome::Failed) {
            preview.refusal = QStringLiteral("Cannot read %1: %2").arg(from, reason);
            return preview;
        }
        if (read == ReadOutcome::Read)
            writeFileAtomically(scratch.filePath(QLatin1String(name)), bytes);
    }
    // OK itself, on the pages as they stand, over the copies: nothing of the installation is
    // written, and the bar, gauge and hint it drives are stand-ins the user never sees.
    auto settings = SettingsFile::open(scratch.filePath(QStringLiteral("Register.ini")));
    FileAliasEngine engine(scratch.filePath(QStringLiteral("DbAliases.cfg")));
    RecordingBoxes boxes;
    NoPause pause;
    Services services = m_services;
    services.boxes = &boxes;
    services.pause = &pause;
    QWidget standIn;
    QLabel label(&standIn);
    QProgressBar gauge(&standIn);
    QPushButton ok(&standIn), cancel(&standIn), archive(&standIn);
    try {
        ::bbtnApplyClick({databasePage, directoriesPage, modulesPage, &label, &gauge, &ok, &cancel,
                          &archive, settings.get(), &engine, services, &standIn});
    } catch (const SilentAbort&) {
        preview.refusal = boxes.last;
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
    for (auto [file, name] : {std::pair(FileChange::File::Settings, "Register.ini"),
                              std::pair(FileChange::File::Aliases, "DbAliases.cfg")}) {
        QByteArray before, after;
        readSharedFile(folder + QLatin1Char('/') + QLatin1String(name), &before);
        readSharedFile(scratch.filePath(QLatin1String(name)), &after);
        preview.changes += changesBetween(file, before, after);
    }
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
    const UndoPlan plan = planUndo(appGlobals().appFolder);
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
