#pragma once

#include "FileChanges.h"
#include "Services.h"
#include "SettingsFile.h"

#include <QWidget>

#include <memory>

class AliasEngine;
class ClickLabel;
class DatabasePage;
class DirectoriesPage;
class FolderPictures;
class ModulesPage;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// Where the window's files lie and what it takes as typed, for the unattended set-up and for
// trying OK on copies of the files; a window a technician opens uses neither.
struct WindowSetup
{
    QString filesFolder; // Register.ini and DbAliases.cfg; empty: the executable's folder
    QList<SettingsFile::Answer> answers;
};

// The tool's main window: header, navigation, the three pages and the bottom bar.
class TfrmConfigTools : public QWidget
{
public:
    TfrmConfigTools(const QString& executablePath, const Services& services,
                    QWidget* parent = nullptr, WindowSetup setup = {});
    ~TfrmConfigTools() override;

    SettingsFile* settings() const { return m_settings.get(); }

    // Handlers.
    void FormCreate();
    void NavigationLabelClick(ClickLabel* entry);
    void BitBtn2Click();
    void bbtnCancelClick();
    void bbtnApplyClick();
    void BitBtn5Click();
    void btnTestGDBClick();
    void btnChangesClick();
    void btnUndoClick();

    // What OK would change with the values as they stand, or why it would refuse; nothing is
    // written.
    struct OkPreview
    {
        QList<FileChange> changes;
        QString refusal;
    };
    OkPreview previewOk();

    QFrame* Panel1;
    QLabel* Image9;
    QLabel* Label11;
    QLabel* LabelName;
    QFrame* Panel3;
    ClickLabel* LabelDatabase;
    ClickLabel* LabelDirectories;
    ClickLabel* LabelModules;
    QStackedWidget* Notebook1;
    DatabasePage* databasePage;
    DirectoriesPage* directoriesPage;
    ModulesPage* modulesPage;
    QFrame* Panel2;
    QPushButton* BitBtn2;
    QPushButton* bbtnCancel;
    QProgressBar* ProgressBar1;
    QLabel* Label24;
    QPushButton* BitBtn5;
    QPushButton* bbtnApply;
    QPushButton* btnTestGDB;
    QPushButton* btnChanges;
    QPushButton* btnUndo;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHeader();
    void buildNavigation();
    void buildBottomBar();
    void FormClose();
    // The folder of Register.ini and DbAliases.cfg: the installation's, or the one set up.
    QString filesFolder() const;
    // Opens the two files and loads every page from them, with the first-run defaults (at
    // start, and again after an undo).
    void loadSettings();
    // Runs a handler and reports what escapes it: a silent abort is dropped, any other error
    // is shown in the application's error box.
    void guarded(void (TfrmConfigTools::*handler)());

    QString m_executablePath;
    Services m_services;
    WindowSetup m_setup;
    std::unique_ptr<SettingsFile> m_settings;
    std::unique_ptr<AliasEngine> m_engine;
    std::unique_ptr<FolderPictures> m_folderPictures;
    bool m_applying = false;
};
