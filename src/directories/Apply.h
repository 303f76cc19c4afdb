#pragma once

#include "Services.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class AliasEngine;
class DatabasePage;
class DirectoriesPage;
class ModulesPage;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class SettingsFile;

// What Apply works with: the pages, the bottom bar and the services.
struct ApplyContext
{
    DatabasePage* database;
    DirectoriesPage* directories;
    ModulesPage* modules;
    QLabel* label; // "Update Progressing"
    QProgressBar* gauge;
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* archive; // its hint shows the archive selection
    SettingsFile* settings;
    AliasEngine* engine;
    Services services;
    QWidget* window;
};

// The values that OK checks before it writes anything.
struct ApplyValues
{
    bool standalone = true;
    bool production = true;
    QString purgeLocalProduction;
    QStringList trainingFiles; // application, history, stock, system (local)
    QString purgeLocalTraining;
    QString purgeRemoteTraining;
    bool temporaryOnServer = false;
    QString temporaryFile;
    std::array<QString, 5> reportFolders; // analysis, form, journal, listing, miscellaneous
    bool picturesInFolder = false;
    QString pictureFolder;
};

// The values as they stand in the window's pages.
ApplyValues applyValues(const DatabasePage& database, const DirectoriesPage& directories);

// The first failing check of the paths, as the message to show; nothing when all pass.
std::optional<QString> applyValidationMessage(const ApplyValues& values);

// Validates, then writes every page to the settings file and re-registers the aliases in four
// stages while the gauge advances, and confirms. The archive selection goes back to "Default
// GDB"; when it named a year, the archive aliases that exist follow it once the database stage
// has stored every key. A failed check shows its box and throws SilentAbort; an error in a
// stage passes through, after the bottom bar has been restored.
void bbtnApplyClick(const ApplyContext& context);
