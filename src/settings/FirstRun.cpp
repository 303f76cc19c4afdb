/*
 * Supplies the first-run settings: the database and report paths an installation gets under its
 * application folder, a test for whether any of them is already stored, and a writer for such
 * lists. Both lists are built from one folder, and isFreshInstallation looks only at whether each
 * of their keys reads back as present.
 */
#include "FirstRun.h"

#include "Keys.h"
#include "SettingsFile.h"

#include <QDir>

namespace {

// The folder joined with each part by this machine's separator.
QString under(const QString& folder, std::initializer_list<const char*> parts)
{
    // With folder /opt/A, parts Db and ZorvApp.gdb and separator '/', the result is
    // /opt/A/Db/ZorvApp.gdb; an empty folder gives a path starting with the separator.
    QString path = folder;
    for (const char* part : parts)
        path += QDir::separator() + QLatin1String(part);
    return path;
}

} // namespace

// Fourteen keys: the live and training sets each get a folder, four files and a purge folder equal
// to their folder, and the zero folder and temporary file sit directly under a.
QList<DefaultValue> firstRunDatabaseDefaults(const QString& a)
{
    using namespace Key;
    const char* db = Section::DATABASE;
    return {
        {db, ZORVZERO_PATH, under(a, {"DbZero"})},
        {db, ZORVTMP_FILE, under(a, {"ZorvTmp.gdb"})},
        {db, ZORV_PATH, under(a, {"Db"})},
        {db, ZORVAPP_FILE, under(a, {"Db", "ZorvApp.gdb"})},
        {db, ZORVHIS_FILE, under(a, {"Db", "ZorvHis.gdb"})},
        {db, ZORVSYS_FILE, under(a, {"Db", "ZorvSys.gdb"})},
        {db, ZORVSTK_FILE, under(a, {"Db", "ZorvStk.gdb"})},
        {db, ZORV_PURGE_PATH, under(a, {"Db"})},
        {db, TRAIN_PATH, under(a, {"DbTrain"})},
        {db, TRAINAPP_FILE, under(a, {"DbTrain", "ZorvApp.gdb"})},
        {db, TRAINHIS_FILE, under(a, {"DbTrain", "ZorvHis.gdb"})},
        {db, TRAINSYS_FILE, under(a, {"DbTrain", "ZorvSys.gdb"})},
        {db, TRAINSTK_FILE, under(a, {"DbTrain", "ZorvStk.gdb"})},
        {db, TRAIN_PURGE_PATH, under(a, {"DbTrain"})},
    };
}

// Eight report sub-folders, the stock picture folder under the database section, and the log
// folder with extension 000, the same default the directories page binds.
QList<DefaultValue> firstRunReportDefaults(const QString& a)
{
    using namespace Key;
    const char* report = Section::REPORT;
    return {
        {report, LISTING, under(a, {"Report", "Listing"})},
        {report, FORM, under(a, {"Report", "Form"})},
        {report, SALES, under(a, {"Report", "Sales"})},
        {report, JOURNAL, under(a, {"Report", "Journal"})},
        {report, ANALYSIS, under(a, {"Report", "Analysis"})},
        {report, CUSTOMER, under(a, {"Report", "Customer"})},
        {report, MISC, under(a, {"Report", "Misc"})},
        {report, CUSTOM, under(a, {"Report", "Custom"})},
        {Section::DATABASE, STOCK_PHOTO_PATH, under(a, {"Picture"})},
        {report, LOG, under(a, {"Log"})},
        {report, LOG_EXT, QStringLiteral("000")},
    };
}

// True only when none of the 25 keys yields a value; one stored or answered key returns false,
// whatever its text.
bool isFreshInstallation(const SettingsFile& settings, const QString& appFolder)
{
    // No stored value can hold a line break, so this default marks an absent key.
    const QString absent = QStringLiteral("\n");
    for (const auto& values :
         {firstRunDatabaseDefaults(appFolder), firstRunReportDefaults(appFolder)})
        for (const DefaultValue& v : values)
            if (settings.readText(QLatin1String(v.section), QLatin1String(v.key), absent) != absent)
                return false;
    return true;
}

// Writes in list order; a write that throws leaves the earlier keys already written.
void writeDefaults(SettingsFile& settings, const QList<DefaultValue>& values)
{
    for (const DefaultValue& v : values)
        settings.writeText(QLatin1String(v.section), QLatin1String(v.key), v.value);
}
