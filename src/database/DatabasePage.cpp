/*
 * Builds a fixed-pixel settings page where local and remote path fields share the same rows, and
 * only the set that matches the data-server combo is shown. Loading runs loadServer, which sets
 * the mode, the hidden production/training choice and the server system, then loadPaths, which
 * fills every field through the pathBindings table. Storing goes the other way: storeSettings
 * writes the mode, the set letter, the connection strings from aliasConnections, the server name
 * and every binding. Training paths, remote purge values and other carried values live in a group
 * that is never shown, so they pass through a load and a store unchanged. Caption buddies are
 * moved to follow whichever set is visible.
 */
#include "DatabasePage.h"

#include "AccessibleNames.h"
#include "AliasRegistration.h"
#include "DatabaseNaming.h"
#include "FieldBinding.h"
#include "Keys.h"
#include "PageGrid.h"
#include "SettingsFile.h"
#include "Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace PageGrid;
constexpr int FieldRight = 640; // fields end here; pictures and boxes sit to the right
// Eight pixels right of FieldRight, so a picture in the same row does not touch its field.
constexpr int PictureX = 648;

// Creates a named field on `row` from FieldX to `right`. A smaller `right` leaves room for a
// control to its right: the purge row passes FieldRight - 30 and the temporary-file row FieldRight
// - 130.
QLineEdit* makeField(QWidget* parent, const char* name, int row, bool remote,
                     int right = FieldRight)
{
    auto* field = named(new QLineEdit(parent), name);
    styleRowField(field, remote);
    field->setGeometry(FieldX, rowY(row), right - FieldX, FieldHeight);
    return field;
}

// The caption fills the left column and ends 8 pixels before FieldX.
QLabel* addCaption(QWidget* parent, const QString& text, int row)
{
    QLabel* caption = makeRowCaption(text, parent);
    caption->setGeometry(CaptionX, rowY(row), FieldX - CaptionX - 8, FieldHeight);
    return caption;
}

// What a screen reader says and a tooltip shows for a control; a field without a value
// shows `example` in grey.
void explain(QWidget* w, const QString& name, const QString& tip,
             const QString& example = QString())
{
    w->setAccessibleName(name);
    w->setToolTip(tip);
    // Only line edits get the example as a placeholder, and only when one is given; other widgets
    // ignore `example`.
    if (auto* field = qobject_cast<QLineEdit*>(w); field && !example.isEmpty())
        field->setPlaceholderText(example);
}

// The "Browse for " prefix gives the picture a spoken name that differs from the field on the same
// row. The description also serves as the tooltip.
void explainPicture(PictureButton* picture, const QString& row, const QString& description)
{
    picture->setAccessibleName(QStringLiteral("Browse for ") + row);
    picture->setAccessibleDescription(description);
    picture->setToolTip(description);
}

// Only the position is set here; the size is left to PictureButton.
PictureButton* makePicture(QWidget* parent, const char* name, int row)
{
    auto* picture = named(new PictureButton(parent), name);
    picture->move(PictureX, rowY(row));
    return picture;
}

// Gets neither geometry nor styling, because it lives in the hidden group and only holds a value
// for the bindings.
QLineEdit* carriedField(QWidget* parent, const char* name)
{
    return named(new QLineEdit(parent), name);
}

QCheckBox* carriedBox(QWidget* parent, const char* name)
{
    return named(new QCheckBox(parent), name);
}

} // namespace

DatabasePage::DatabasePage(const Services& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("DatabasePage"));
    // A fixed 725 x 473 frame. Its background is filled with the button-face palette, and every
    // control below is placed on it with absolute coordinates.
    Panel6 = named(new QFrame(this), "Panel6");
    Panel6->setGeometry(0, 0, 725, 473);
    Panel6->setAutoFillBackground(true);
    Panel6->setPalette(buttonFacePalette());
    QWidget* p = Panel6;

    m_serverCaption = addCaption(p, QStringLiteral("Data Server"), 0);
    // Item order matters: isStandalone treats index 0 as standalone, and loadServer selects items
    // by index.
    cbServer = named(new LabelledComboBox(p), "cbServer");
    cbServer->addItems(
        {QStringLiteral("Standalone / Master Data"), QStringLiteral("Client Data Mode")});
    cbServer->setGeometry(FieldX, rowY(0), 200, FieldHeight);
    edtServerName = named(new UpperCaseEdit(p), "edtServerName");
    styleRowField(edtServerName, true);
    // Shares row 0 with the combo: it starts 210 pixels past FieldX (a 200-wide combo plus a
    // 10-pixel gap) and runs to FieldRight.
    edtServerName->setGeometry(FieldX + 210, rowY(0), FieldRight - FieldX - 210, FieldHeight);

    m_folderCaption = addCaption(p, QStringLiteral("FDB Database Path"), 1);
    // The local and remote folder fields lie over each other on row 1. showModeSet keeps only one
    // of them visible.
    DirLocalC = makeField(p, "DirLocalC", 1, false);
    DirRemoteC = named(new BrowseEdit(p), "DirRemoteC");
    styleRowField(DirRemoteC, true);
    // Its own browse button takes the place of the folder picture.
    DirRemoteC->setGeometry(FieldX, rowY(1), PictureX + 24 - FieldX, FieldHeight);
    // Image12 sits at PictureX, which DirRemoteC covers, because its width runs to PictureX + 24.
    // The two are never visible together: Image12 is in localSet and DirRemoteC is in remoteSet.
    Image12 = makePicture(p, "Image12", 1);
    // BitBtn6 starts at PictureX + 28, past the end of the wider remote field, and belongs to
    // neither mode set, so it stays visible in both modes.
    BitBtn6 = named(new QPushButton(QStringLiteral(">>"), p), "BitBtn6");
    BitBtn6->setGeometry(PictureX + 28, rowY(1), 36, FieldHeight);

    // These five arrays are indexed together. The order application, history, stock, system must
    // also match explainControls, linkCaptionsToModeSet, BitBtn6Click and aliasConnections.
    const char* fileCaptions[] = {"- FDB Application File", "- FDB History File",
                                  "- FDB Stock File", "- FDB System File"};
    QLineEdit** local[] = {&edtPosApp, &edtPosHis, &edtPosStk, &edtPosSys};
    QLineEdit** remote[] = {&edtPosAppR, &edtPosHisR, &edtPosStkR, &edtPosSysR};
    const char* localNames[] = {"edtPosApp", "edtPosHis", "edtPosStk", "edtPosSys"};
    const char* remoteNames[] = {"edtPosAppR", "edtPosHisR", "edtPosStkR", "edtPosSysR"};
    for (int i = 0; i < 4; ++i) {
        // The four file rows take grid rows 2 to 5.
        m_fileCaptions[i] = addCaption(p, QLatin1String(fileCaptions[i]), 2 + i);
        *local[i] = makeField(p, localNames[i], 2 + i, false);
        *remote[i] = makeField(p, remoteNames[i], 2 + i, true);
        (*local[i])->setFocusPolicy(Qt::ClickFocus);
        (*remote[i])->setFocusPolicy(Qt::ClickFocus);
    }

    QLabel* purgeCaption = addCaption(p, QStringLiteral("Monthly Purge To Path"), 6);
    // Narrowed by 30 pixels so that the 22-pixel purge check box fits at FieldRight - 22 with an
    // 8-pixel gap.
    DirPurgeLocalC = makeField(p, "DirPurgeLocalC", 6, false, FieldRight - 30);
    cbPurgeLocalC = named(new QCheckBox(p), "cbPurgeLocalC");
    cbPurgeLocalC->setGeometry(FieldRight - 22, rowY(6), 22, FieldHeight);
    Image13 = makePicture(p, "Image13", 6);

    QLabel* zeroCaption = addCaption(p, QStringLiteral("GDB Zero Path"), 7);
    DirZeroPath = makeField(p, "DirZeroPath", 7, false);
    Image14 = makePicture(p, "Image14", 7);

    QLabel* temporaryCaption = addCaption(p, QStringLiteral("GDB Temporary File"), 8);
    // Narrowed by 130 pixels so that the 122-wide CheckBox4 fits at FieldRight - 122 with an
    // 8-pixel gap.
    edtPosTmp = makeField(p, "edtPosTmp", 8, false, FieldRight - 130);
    CheckBox4 = named(new QCheckBox(QStringLiteral("Remote Server"), p), "CheckBox4");
    CheckBox4->setGeometry(FieldRight - 122, rowY(8), 122, FieldHeight);
    Image15 = makePicture(p, "Image15", 8);

    // Created and hidden at once. The database stage runs through bbtnDatabaseClick, which needs a
    // settings file and an alias engine, and this constructor connects nothing to the button.
    bbtnDatabase = named(new QPushButton(QStringLiteral("Database"), p), "bbtnDatabase");
    bbtnDatabase->hide();

    // These captions each have a single field, so their buddies are set once here. The folder and
    // file captions change with the mode and are set in linkCaptionsToModeSet.
    m_serverCaption->setBuddy(cbServer);
    purgeCaption->setBuddy(DirPurgeLocalC);
    zeroCaption->setBuddy(DirZeroPath);
    temporaryCaption->setBuddy(edtPosTmp);
    explainControls();

    // Must come before any load or store, because pathBindings, isProductionSet and
    // isWindowsServer dereference these widgets.
    buildCarriedValues();

    // As laid out: the standalone mode's set is visible, the remote set hidden.
    for (QWidget* w : remoteSet())
        w->hide();
    // At this point the combo holds its first item, so the local fields become the buddies.
    linkCaptionsToModeSet();

    // activated fires only on a user choice, not on setCurrentIndex. For that reason loadServer
    // calls showModeSet itself in the client branch.
    connect(cbServer, &QComboBox::activated, this, [this] { cbServerCloseUp(true); });
    // The remote folder's browse button opens no picker. It only shows how to type a server path.
    connect(DirRemoteC, &BrowseEdit::browseClicked, this, &DatabasePage::edtPosAppRButtonClick);
    connect(Image15, &QToolButton::clicked, this, &DatabasePage::Image15Click);
    connect(BitBtn6, &QPushButton::clicked, this, &DatabasePage::BitBtn6Click);
}

// Sets the spoken name, tooltip and grey example of each control. Names of single controls are
// added to through setAccessibleDescription where a longer text helps.
void DatabasePage::explainControls()
{
    explain(cbServer, QStringLiteral("Data Server"),
            QStringLiteral("Standalone / Master Data: the databases lie on this machine.\n"
                           "Client Data Mode: they lie on a database server."));
    explain(
        edtServerName, QStringLiteral("Database server name"),
        QStringLiteral("Name or address of the database server, e.g. POSSERVER or 192.168.1.10"),
        QStringLiteral("Server name or address"));
    edtServerName->setAccessibleDescription(QStringLiteral(
        "Name or network address of the database server; letters you type go in upper case"));
    explain(DirLocalC, QStringLiteral("FDB Database Path"),
            QStringLiteral("Folder of the database files on this machine"),
            QStringLiteral("e.g. /opt/ZorvanPOS/Db"));
    explain(DirRemoteC, QStringLiteral("FDB Database Path on the server"),
            QStringLiteral("The server's own path of the database folder, after a colon"),
            QStringLiteral(":/srv/pos/db (Linux server) or :D:\\Pos\\Db (Windows server)"));
    // If BrowseEdit has no child action named "browse", the relabelling is skipped.
    if (auto* browse = DirRemoteC->findChild<QAction*>(QStringLiteral("browse"))) {
        browse->setText(QStringLiteral("How to key in the server path"));
        browse->setToolTip(browse->text());
    }
    const char* files[] = {"FDB Application File", "FDB History File", "FDB Stock File",
                           "FDB System File"};
    // Each file name is added to the example folder, so the examples follow the same order as the
    // fields.
    const char* names[] = {"POSAPP.FDB", "POSHIS.FDB", "POSSTK.FDB", "POSSYS.FDB"};
    QLineEdit* const local[] = {edtPosApp, edtPosHis, edtPosStk, edtPosSys};
    QLineEdit* const remote[] = {edtPosAppR, edtPosHisR, edtPosStkR, edtPosSysR};
    for (int i = 0; i < 4; ++i) {
        const QString file = QLatin1String(files[i]);
        explain(local[i], file,
                QStringLiteral("Full name of the file on this machine; >> fills it in"),
                QStringLiteral("e.g. /opt/ZorvanPOS/Db/") + QLatin1String(names[i]));
        explain(remote[i], file + QStringLiteral(" on the server"),
                QStringLiteral("The server's own path of the file, after a colon; >> fills it in"),
                QStringLiteral(":/srv/pos/db/") + QLatin1String(names[i]));
    }
    explain(BitBtn6, QStringLiteral("Fill in the file names"),
            QStringLiteral("Fills the four file names from the database folder"));
    BitBtn6->setAccessibleDescription(QStringLiteral(
        "Fills the application, history, stock and system file names from the FDB Database Path"));
    explain(DirPurgeLocalC, QStringLiteral("Monthly Purge To Path"),
            QStringLiteral("Folder that the monthly purge moves old data to"),
            QStringLiteral("e.g. /opt/ZorvanPOS/Purge"));
    explain(cbPurgeLocalC, QStringLiteral("Monthly purge enabled"),
            QStringLiteral("Ticked: the monthly purge is enabled"));
    cbPurgeLocalC->setAccessibleDescription(
        QStringLiteral("Ticked: the monthly purge to the Monthly Purge To Path is enabled"));
    explain(DirZeroPath, QStringLiteral("GDB Zero Path"),
            QStringLiteral("Folder of the empty (zero) databases"),
            QStringLiteral("e.g. /opt/ZorvanPOS/DbZero"));
    explain(edtPosTmp, QStringLiteral("GDB Temporary File"),
            QStringLiteral("Full name of the temporary database file"),
            QStringLiteral("e.g. /opt/ZorvanPOS/Db/ZorvTmp.gdb"));
    explain(
        CheckBox4, QStringLiteral("Temporary file on the remote server"),
        QStringLiteral(
            "Ticked: the temporary file lies on the server and is not checked on this machine"));
    explainPicture(Image12, QStringLiteral("FDB Database Path"),
                   QStringLiteral("Opens a folder picker for the FDB Database Path"));
    explainPicture(Image13, QStringLiteral("Monthly Purge To Path"),
                   QStringLiteral("Opens a folder picker for the Monthly Purge To Path"));
    explainPicture(Image14, QStringLiteral("GDB Zero Path"),
                   QStringLiteral("Opens a folder picker for the GDB Zero Path"));
    explainPicture(Image15, QStringLiteral("GDB Temporary File"),
                   QStringLiteral("Opens a file picker for the GDB Temporary File"));
}

// A caption beside fields that lie over one another names the one of the mode.
void DatabasePage::linkCaptionsToModeSet()
{
    const bool standalone = isStandalone();
    // The cast gives both branches of the conditional the type QLineEdit*, since DirRemoteC is a
    // BrowseEdit*.
    m_folderCaption->setBuddy(standalone ? static_cast<QLineEdit*>(DirLocalC) : DirRemoteC);
    QLineEdit* const local[] = {edtPosApp, edtPosHis, edtPosStk, edtPosSys};
    QLineEdit* const remote[] = {edtPosAppR, edtPosHisR, edtPosStkR, edtPosSysR};
    for (int i = 0; i < 4; ++i)
        m_fileCaptions[i]->setBuddy(standalone ? local[i] : remote[i]);
}

// Builds the hidden group that holds values which are loaded and stored but never shown. In
// rgDatabase, item 0 is the production set and item 1 the training set.
void DatabasePage::buildCarriedValues()
{
    gbDatabase = named(new QGroupBox(Panel6), "gbDatabase");
    gbDatabase->hide();
    QWidget* g = gbDatabase;
    rgDatabase = named(
        new RadioGroup(QString(), {QStringLiteral("Zorvan GDB"), QStringLiteral("Training GDB")},
                       Qt::Vertical, g),
        "rgDatabase");
    // Both OS buttons share the parent `g`, so Qt's auto-exclusivity unchecks one when the other
    // is checked. Until loadServer runs, neither is checked.
    rBtnOS0 = named(new QRadioButton(QStringLiteral("Windows OS Server"), g), "rBtnOS0");
    rBtnOS1 = named(new QRadioButton(QStringLiteral("Linux OS Server"), g), "rBtnOS1");
    CheckBox17 =
        named(new QCheckBox(
                  QStringLiteral("Re-Register GDB To Original Database When Software Start"), g),
              "CheckBox17");
    DirPurgeRemoteC = carriedField(g, "DirPurgeRemoteC");
    cbPurgeRemoteC = carriedBox(g, "cbPurgeRemoteC");
    DirLocalT = carriedField(g, "DirLocalT");
    edtTrainApp = carriedField(g, "edtTrainApp");
    edtTrainHis = carriedField(g, "edtTrainHis");
    edtTrainStk = carriedField(g, "edtTrainStk");
    edtTrainSys = carriedField(g, "edtTrainSys");
    DirPurgeLocalT = carriedField(g, "DirPurgeLocalT");
    cbPurgeLocalT = carriedBox(g, "cbPurgeLocalT");
    DirRemoteT = carriedField(g, "DirRemoteT");
    edtTrainAppR = carriedField(g, "edtTrainAppR");
    edtTrainHisR = carriedField(g, "edtTrainHisR");
    edtTrainStkR = carriedField(g, "edtTrainStkR");
    edtTrainSysR = carriedField(g, "edtTrainSysR");
    DirPurgeRemoteT = carriedField(g, "DirPurgeRemoteT");
    cbPurgeRemoteT = carriedBox(g, "cbPurgeRemoteT");
}

// The folder picture belongs to the local set: in the client mode the remote folder's own
// browse button stands in its place.
QList<QWidget*> DatabasePage::localSet() const
{
    return {DirLocalC, edtPosApp, edtPosHis, edtPosStk, edtPosSys, Image12};
}

// The server name belongs to the remote set, so it is hidden in standalone mode. cbServer and
// BitBtn6 are in neither set and always stay visible.
QList<QWidget*> DatabasePage::remoteSet() const
{
    return {edtServerName, DirRemoteC, edtPosAppR, edtPosHisR, edtPosStkR, edtPosSysR};
}

bool DatabasePage::isStandalone() const
{
    // An index of -1, which means no item is current, counts as client mode.
    return cbServer->currentIndex() == 0;
}

bool DatabasePage::isProductionSet() const
{
    // An index of -1 (none chosen) counts as the training set, so storeSettings then writes "T".
    return rgDatabase->itemIndex() == 0;
}

bool DatabasePage::isWindowsServer() const
{
    // If neither OS button is checked, the result is false, the same as a Linux server.
    return rBtnOS0->isChecked();
}

// Only the exact text "LOCAL" selects standalone mode. A missing key or any other value selects
// client mode.
void DatabasePage::loadServer(const SettingsFile& settings)
{
    using namespace Key;
    const QString db = QLatin1String(Section::DATABASE);
    const QString C = QStringLiteral("C");
    if (settings.readText(db, DATABASE_SERVER) == QLatin1String("LOCAL")) {
        cbServer->setCurrentIndex(0);
        // Another set leaves none chosen, also over a choice made before (a reload after undo).
        rgDatabase->setItemIndex(settings.readText(db, DEFAULT, C) == C ? 0 : -1);
    } else {
        // Setting the index here does not emit activated, so the mode set is switched by hand
        // below.
        cbServer->setCurrentIndex(1);
        // The local set is hidden too, not just covered, so the keyboard cannot reach it.
        showModeSet();
        // In client mode the chosen set is read from DEFAULT_SERVER instead of DEFAULT. A missing
        // key defaults to "C", so it counts as production.
        rgDatabase->setItemIndex(settings.readText(db, DEFAULT_SERVER, C) == C ? 0 : -1);
    }
    edtServerName->setText(settings.readText(db, SERVER_NAME));
    // A missing OS_SERVER key reads as "0", which checks the Windows button.
    if (settings.readText(db, OS_SERVER, QStringLiteral("0")) == QLatin1String("0"))
        rBtnOS0->setChecked(true);
    else
        rBtnOS1->setChecked(true);
}

// Every path and flag of the page, once, in the order the database stage writes them.
FieldBindings DatabasePage::pathBindings() const
{
    using namespace Key;
    const char* db = Section::DATABASE;
    return {
        {db, POS_PATH, DirLocalC},
        {db, POS_PATH_R, DirRemoteC},
        {db, POSAPP_FILE, edtPosApp},
        {db, POSAPP_FILE_R, edtPosAppR},
        {db, POSHIS_FILE, edtPosHis},
        {db, POSHIS_FILE_R, edtPosHisR},
        {db, POSSTK_FILE, edtPosStk},
        {db, POSSTK_FILE_R, edtPosStkR},
        {db, POSSYS_FILE, edtPosSys},
        {db, POSSYS_FILE_R, edtPosSysR},
        {db, POS_PURGE_PATH, DirPurgeLocalC},
        {db, POS_PURGE_PATH_R, DirPurgeRemoteC},
        {db, POS_PURGE_PATH_TF, cbPurgeLocalC, Encoding::Boolean},
        {db, POS_PURGE_PATH_R_TF, cbPurgeRemoteC, Encoding::Boolean},
        {db, TRAIN_PATH, DirLocalT},
        {db, TRAIN_PATH_R, DirRemoteT},
        {db, TRAINAPP_FILE, edtTrainApp},
        {db, TRAINAPP_FILE_R, edtTrainAppR},
        {db, TRAINHIS_FILE, edtTrainHis},
        {db, TRAINHIS_FILE_R, edtTrainHisR},
        {db, TRAINSTK_FILE, edtTrainStk},
        {db, TRAINSTK_FILE_R, edtTrainStkR},
        {db, TRAINSYS_FILE, edtTrainSys},
        {db, TRAINSYS_FILE_R, edtTrainSysR},
        {db, TRAIN_PURGE_PATH, DirPurgeLocalT},
        {db, TRAIN_PURGE_PATH_R, DirPurgeRemoteT},
        {db, TRAIN_PURGE_PATH_TF, cbPurgeLocalT, Encoding::Boolean},
        {db, TRAIN_PURGE_PATH_R_TF, cbPurgeRemoteT, Encoding::Boolean},
        {db, POSTMP_FILE, edtPosTmp},
        {db, POSTMP_FILE_SERVER, CheckBox4, Encoding::Flag},
        {db, POSZERO_PATH, DirZeroPath},
        {db, REREGISTER_DATABASE, CheckBox17, Encoding::Flag},
    };
}

void DatabasePage::loadPaths(const SettingsFile& settings)
{
    // Fills every bound field, hidden carried values included, from section DATABASE.
    loadBindings(settings, pathBindings());
}

void DatabasePage::cbServerCloseUp(bool itemChosen)
{
    // A list closed without a choice keeps the page as it is: a page without any path
    // fields would serve nobody.
    if (!itemChosen)
        return;
    // Reached only after a choice. Choosing the mode that is already current still works and just
    // shows the same set again.
    showModeSet();
}

void DatabasePage::showModeSet()
{
    // Both sets are hidden first so that whatever was shown before disappears. Only the set for
    // the mode is shown again, so fields of the other mode cannot be reached.
    for (QWidget* w : localSet() + remoteSet())
        w->hide();
    for (QWidget* w : isStandalone() ? localSet() : remoteSet())
        w->show();
    // The buddies are moved after the switch so that caption mnemonics lead to visible fields.
    linkCaptionsToModeSet();
}

void DatabasePage::edtPosAppRButtonClick()
{
    // Only informs the user; the remote fields are left as they are.
    m_services.boxes->information(
        window(), QStringLiteral("Browse Dialog Not Available For Remote Server !\r\n"
                                 "You are require to key in the path manually.\r\n"
                                 "\r\n"
                                 "Example :-\r\n"
                                 "Windows OS Server [:G:\\Torvel\\BackEnd\\Db]\r\n"
                                 "Linux OS Server [:/root/Torvel/BackEnd/db]\r\n"
                                 "\r\n"
                                 "Note : Case sensitive for Linux OS Server"));
}

void DatabasePage::Image15Click()
{
    // The picker returns nothing when cancelled, and then edtPosTmp keeps its text. CheckBox4 is
    // never changed here.
    const auto file = m_services.files->pickFile(
        window(), QString(),
        {{QStringLiteral("Firebird Database Files (*.FDB)"), QStringLiteral("*.FDB")},
         {QStringLiteral("Interbase Database Files (*.GDB)"), QStringLiteral("*.GDB")},
         {QStringLiteral("All Files (*.*)"), QStringLiteral("*")}},
        QString());
    if (file)
        edtPosTmp->setText(*file);
}

void DatabasePage::BitBtn6Click()
{
    const bool standalone = isStandalone();
    // The folder and the target fields both follow the current mode. The delimiter also depends on
    // the server system, and in standalone mode namingDelimiter receives `standalone` as true.
    const QLineEdit* folder = standalone ? DirLocalC : DirRemoteC;
    const QStringList paths =
        composeFileNames(folder->text(), namingDelimiter(standalone, isWindowsServer()));
    QLineEdit* const localFields[] = {edtPosApp, edtPosHis, edtPosStk, edtPosSys};
    QLineEdit* const remoteFields[] = {edtPosAppR, edtPosHisR, edtPosStkR, edtPosSysR};
    // paths.at(i) for i from 0 to 3 expects composeFileNames to return at least four names, in the
    // order application, history, stock, system.
    for (int i = 0; i < 4; ++i)
        (standalone ? localFields : remoteFields)[i]->setText(paths.at(i));
}

QList<AliasConnection> DatabasePage::aliasConnections() const
{
    const bool standalone = isStandalone();
    const bool production = isProductionSet();
    // rgDatabase selects production or training fields, and the mode then selects local or remote
    // ones. Training fields are hidden carried values, so they hold what was loaded.
    const QLineEdit* const local[] = {
        production ? edtPosApp : edtTrainApp, production ? edtPosHis : edtTrainHis,
        production ? edtPosStk : edtTrainStk, production ? edtPosSys : edtTrainSys};
    const QLineEdit* const remote[] = {
        production ? edtPosAppR : edtTrainAppR, production ? edtPosHisR : edtTrainHisR,
        production ? edtPosStkR : edtTrainStkR, production ? edtPosSysR : edtTrainSysR};
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files.append((standalone ? local : remote)[i]->text());
    // The leading :: calls the free function, not this member of the same name.
    return ::aliasConnections(standalone, edtServerName->text(), files, edtPosTmp->text());
}

void DatabasePage::bbtnDatabaseClick(SettingsFile& settings, AliasEngine& engine) const
{
    // Storing must come first, because registerAliases works from what is in the settings file.
    storeSettings(settings);
    registerAliases(settings, engine);
}

void DatabasePage::storeSettings(SettingsFile& settings) const
{
    using namespace Key;
    const QString db = QLatin1String(Section::DATABASE);
    const bool standalone = isStandalone();
    settings.writeText(db, DATABASE_SERVER,
                       standalone ? QStringLiteral("LOCAL") : QStringLiteral("REMOTE"));
    // The same letter goes to both DEFAULT and DEFAULT_SERVER, so the key of the mode not in use
    // is overwritten too.
    const QString set = isProductionSet() ? QStringLiteral("C") : QStringLiteral("T");
    settings.writeText(db, DEFAULT, set);
    settings.writeText(db, DEFAULT_SERVER, set);

    // Only the live set's connection strings are stored; the other set keeps its own.
    const bool production = isProductionSet();
    const QList<AliasConnection> connections = aliasConnections();
    // A linear search by alias name. If an alias is missing from the list, an empty string is
    // written for it.
    auto connectionOf = [&](const char* alias) {
        for (const AliasConnection& c : connections)
            if (c.alias == QLatin1String(alias))
                return c.connection;
        return QString();
    };
    settings.writeText(db, production ? POSAPP_SERVER : TRAINAPP_SERVER, connectionOf("POSAPP"));
    settings.writeText(db, production ? POSHIS_SERVER : TRAINHIS_SERVER, connectionOf("POSHIS"));
    settings.writeText(db, production ? POSSTK_SERVER : TRAINSTK_SERVER, connectionOf("POSSTK"));
    settings.writeText(db, production ? POSSYS_SERVER : TRAINSYS_SERVER, connectionOf("POSSYS"));

    settings.writeText(db, QLatin1String(SERVER_NAME), edtServerName->text());
    // "1" is never written: a Linux server keeps whatever made it one when loading.
    if (rBtnOS0->isChecked())
        settings.writeText(db, OS_SERVER, QStringLiteral("0"));
    // The bindings are written last, in the order set by pathBindings.
    storeBindings(settings, pathBindings());
}
