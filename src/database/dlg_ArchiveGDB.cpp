/*
 * Points the ZorvStk and ZorvHis aliases either at the default databases or at one year's archived
 * copies. ArchiveSettings::load reads the database section once, archiveEntries lists the default
 * entry plus each of the last twenty years that has a folder under the purge folder, and
 * archiveTargets turns the chosen entry into connection strings and files that are checked on this
 * machine. The dialog loads and lists in FormCreate. On OK it registers the aliases first, then
 * stores the entry text, which FormCreate matches exactly the next time it opens.
 */
#include "dlg_ArchiveGDB.h"
#include "Literals.h"

#include "AccessibleNames.h"
#include "AliasEngine.h"
#include "AliasRegistration.h"
#include "ErrorReporting.h"
#include "Keys.h"
#include "SettingsFile.h"
#include "Widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>

#include <tuple>

namespace {

const QString DefaultEntry = QLatin1String(DefaultGdb);

} // namespace

// Production holds only when DEFAULT_SERVER is exactly "C"; it selects the Zorv keys over the
// Train keys, and a REMOTE mode selects the _R folder keys.
ArchiveSettings ArchiveSettings::load(const SettingsFile& settings)
{
    using namespace Key;
    const QString db = QLatin1String(Section::DATABASE);
    auto read = [&](const char* key) { return settings.readText(db, key); };
    ArchiveSettings a;
    a.production = read(DEFAULT_SERVER) == QLatin1String("C");
    a.mode = read(DATABASE_SERVER);
    a.osServer = settings.readText(db, OS_SERVER, QStringLiteral("0"));
    a.serverName = read(SERVER_NAME);
    a.stockConnection = read(a.production ? ZORVSTK_SERVER : TRAINSTK_SERVER);
    a.historyConnection = read(a.production ? ZORVHIS_SERVER : TRAINHIS_SERVER);
    a.stockFile = read(a.production ? ZORVSTK_FILE : TRAINSTK_FILE);
    a.historyFile = read(a.production ? ZORVHIS_FILE : TRAINHIS_FILE);
    const bool remote = a.mode == QLatin1String("REMOTE");
    if (a.production) {
        a.databaseFolder = read(remote ? ZORV_PATH_R : ZORV_PATH);
        a.purgeFolder = read(remote ? ZORV_PURGE_PATH_R : ZORV_PURGE_PATH);
    } else {
        a.databaseFolder = read(remote ? TRAIN_PATH_R : TRAIN_PATH);
        a.purgeFolder = read(remote ? TRAIN_PURGE_PATH_R : TRAIN_PURGE_PATH);
    }
    return a;
}

ArchiveTargets archiveTargets(const ArchiveSettings& a, const QString& entry)
{
    // The default entry uses the stored connection strings and files unchanged, whatever osServer
    // holds.
    if (entry == DefaultEntry)
        return {a.stockConnection, a.historyConnection, a.stockFile, a.historyFile};
    // A year entry needs osServer "0" (a backslash server) or "1" (a slash server); any other
    // value gives empty targets.
    if (a.osServer != QLatin1String("0") && a.osServer != QLatin1String("1"))
        return {};

    // Takes the first four characters of an entry built by archiveEntries, for example "2023
    // Archive GDB" gives "2023".
    const QString year = entry.left(4);
    const bool remote = a.mode == QLatin1String("REMOTE");
    // The files are tested on this machine; the remote form names the server's own path.
    const QChar local = QDir::separator();
    const QChar server = a.osServer == QLatin1String("0") ? QLatin1Char('\\') : QLatin1Char('/');
    const QChar d = remote ? server : local;
    // Worked case: remote, osServer "0", serverName "srv", databaseFolder "D:\Data" gives
    // "srv:D:\Data\2023\ZorvStk.gdb", while the tested file is purgeFolder, the local separator,
    // "2023", the separator, "ZorvStk.gdb". In local mode the prefix is empty and the local
    // separator is used.
    const QString prefix = remote ? a.serverName + QLatin1Char(':') : QString();
    auto connection = [&](const char* file) {
        return prefix + a.databaseFolder + d + year + d + QLatin1String(file);
    };
    auto tested = [&](const char* file) {
        return a.purgeFolder + local + year + local + QLatin1String(file);
    };
    return {connection("ZorvStk.gdb"), connection("ZorvHis.gdb"), tested("ZorvStk.gdb"),
            tested("ZorvHis.gdb")};
}

QStringList archiveEntries(const QString& purgeFolder, int currentYear)
{
    QStringList entries{DefaultEntry};
    // k runs from 0 to 19, which gives twenty years from currentYear back to currentYear minus 19,
    // newest first.
    for (int k = 0; k <= 19; ++k) {
        const QString year = QString::number(currentYear - k);
        // A year is listed only when its folder exists under the purge folder.
        if (QFileInfo(purgeFolder + QDir::separator() + year).isDir())
            entries.append(year + QStringLiteral(" Archive GDB"));
    }
    return entries;
}

void registerArchiveAliases(AliasEngine& engine, const ArchiveSettings& a, const ArchiveTargets& t)
{
    // Only LOCAL mode gives each alias a missing-file message that names the tested file; every
    // other mode passes an empty message.
    const bool standalone = a.mode == QLatin1String("LOCAL");
    auto message = [standalone](const QString& text, const QString& file) {
        return standalone ? text + file : QString();
    };
    // ZorvStk is registered with user KLYDBA and ZorvHis with SystemUser, and the same two pairs
    // are used again when repointing.
    registerAlias(
        engine, QStringLiteral("ZorvStk"), t.stockConnection, QStringLiteral("KLYDBA"), t.stockFile,
        message(QStringLiteral("Cannot Locate Interbase Data File : Stock GDB\r\n"), t.stockFile));
    registerAlias(engine, QStringLiteral("ZorvHis"), t.historyConnection, QLatin1String(SystemUser),
                  t.historyFile,
                  message(QStringLiteral("Cannot Locate Interbase Data File : History GDB\r\n"),
                          t.historyFile));
}

void repointArchiveAliasesToDefault(AliasEngine& engine, const ArchiveSettings& a)
{
    const ArchiveTargets t = archiveTargets(a, DefaultEntry);
    bool changed = false;
    for (const auto& [alias, connection, user] :
         {std::tuple(QStringLiteral("ZorvStk"), t.stockConnection, QStringLiteral("KLYDBA")),
          std::tuple(QStringLiteral("ZorvHis"), t.historyConnection,
                     QString(QLatin1String(SystemUser)))}) {
        // Only aliases already known to the engine are modified, and the config file is saved only
        // when at least one of them was, so with neither alias present nothing is written.
        if (!engine.IsAlias(alias))
            continue;
        engine.ModifyAlias(alias, aliasParameters(connection, user));
        changed = true;
    }
    if (changed)
        engine.SaveConfigFile();
}

TdlgArchiveGDB::TdlgArchiveGDB(SettingsFile& settings, AliasEngine& engine,
                               const Services& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_settings(settings), m_engine(engine), m_services(services)
{
    setObjectName(QStringLiteral("dlgArchiveGDB"));
    setWindowTitle(QStringLiteral("Archive GDB"));
    setFixedSize(358, 110);

    Bevel1 = named(new QFrame(this), "Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 342, 60);
    Label1 = named(new QLabel(QStringLiteral("Path : "), Bevel1), "Label1");
    Label1->setGeometry(8, 6, 326, 18);
    Label1->setTextFormat(Qt::PlainText); // the purge folder as stored, never markup
    ComboBox1 = named(new LabelledComboBox(Bevel1), "ComboBox1");
    ComboBox1->setGeometry(8, 28, 326, 22);
    ComboBox1->setEditable(false);
    // In the open list the entry under the pointer is blue on white, so it stands out from the
    // blue.
    ComboBox1->setStyleSheet(
        QStringLiteral("QComboBox { background: blue; color: white; }"
                       "QComboBox QAbstractItemView { background: blue; color: white;"
                       " selection-background-color: white; selection-color: blue; }"));
    // Entries drawn as list items, not menu items, so the list's own selection colours apply.
    ComboBox1->setItemDelegate(new QStyledItemDelegate(ComboBox1));
    ComboBox1->setAccessibleName(QStringLiteral("Archive database"));
    ComboBox1->setToolTip(
        QStringLiteral("Default GDB, or the year whose archived stock and history "
                       "databases the archive aliases point at"));

    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    OKBtn->setGeometry(192, 76, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    CancelBtn->setGeometry(274, 76, 75, 25);

    connect(OKBtn, &QPushButton::clicked, this, &TdlgArchiveGDB::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    FormCreate();
    placeCentred(this);
}

void TdlgArchiveGDB::FormCreate()
{
    // The year comes from the services clock, so the listed years follow that clock.
    const int year = m_services.clock->today().year();
    m_archive = ArchiveSettings::load(m_settings);
    Label1->setText(QStringLiteral("Path : ") + m_archive.purgeFolder);
    ComboBox1->clear();
    ComboBox1->addItems(archiveEntries(m_archive.purgeFolder, year));
    // The stored entry is matched exactly and case-sensitively. An absent key, or a year whose
    // folder has since gone, falls back to index 0, the default entry.
    const int stored = ComboBox1->findText(
        m_settings.readText(QLatin1String(Section::DATABASE), Key::ARCHIVE_GDB, DefaultEntry),
        Qt::MatchExactly | Qt::MatchCaseSensitive);
    ComboBox1->setCurrentIndex(stored >= 0 ? stored : 0);
}

void TdlgArchiveGDB::ReRegisterArchive()
{
    registerArchiveAliases(m_engine, m_archive,
                           archiveTargets(m_archive, ComboBox1->currentText()));
}

void TdlgArchiveGDB::OKBtnClick()
{
    // OK closes the dialog either way, once an error has been shown.
    try {
        // Registration runs first, so if it throws, the stored entry keeps its previous value.
        ReRegisterArchive();
        m_settings.writeText(QLatin1String(Section::DATABASE), Key::ARCHIVE_GDB,
                             ComboBox1->currentText());
    } catch (...) {
        reportError(std::current_exception(), *m_services.boxes, this);
    }
    accept();
}
