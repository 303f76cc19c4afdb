/*
 * Builds the directories page and moves its folder fields to and from the settings file. The
 * constructor lays out four visible rows with browse buttons and a picture option, plus two hidden
 * groups whose report sub-folders and log check boxes still hold values that are loaded and saved.
 * Three binding lists tie widgets to keys; load reads them, and the two save methods, run as
 * separate Apply stages, write the report folders first and then the picture and log settings.
 * Leaving the report base field derives five sub-folders from it.
 */
#include "DirectoriesPage.h"

#include "FieldBinding.h"
#include "PageGrid.h"

#include "Keys.h"
#include "SettingsFile.h"
#include "Widgets.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace PageGrid;
// Right edge of the full-width fields; the browse buttons start just past it at PictureX.
constexpr int FieldRight = 470;
constexpr int PictureX = 476;

} // namespace

DirectoriesPage::DirectoriesPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DirectoriesPage"));
    Panel7 = named(new QFrame(this), "Panel7");
    Panel7->setGeometry(0, 0, 725, 473);
    Panel7->setAutoFillBackground(true);
    Panel7->setPalette(buttonFacePalette());
    QWidget* p = Panel7;

    // Places a caption and its field on row r; the caption becomes the field's buddy and
    // accessible name, and the field runs from FieldX to right, which the extension row narrows.
    auto row = [p](const QString& caption, QLineEdit* field, int r, int right = FieldRight) {
        QLabel* label = makeRowCaption(caption, p);
        label->setGeometry(CaptionX, rowY(r), FieldX - CaptionX - 8, FieldHeight);
        label->setBuddy(field);
        field->setAccessibleName(caption);
        styleRowField(field, false);
        field->setGeometry(FieldX, rowY(r), right - FieldX, FieldHeight);
    };
    // Puts a browse button at the right end of row r; its hint repeats its accessible description.
    auto picture = [p](const char* name, int r, const QString& caption) {
        auto* button = named(new PictureButton(p), name);
        button->move(PictureX, rowY(r));
        button->setAccessibleName(QStringLiteral("Browse for ") + caption);
        button->setAccessibleDescription(QStringLiteral("Opens a folder picker for the ") +
                                         caption);
        button->setToolTip(button->accessibleDescription());
        return button;
    };

    dedtReportPath = named(new ExitEdit(p), "dedtReportPath");
    row(QStringLiteral("Report Directory"), dedtReportPath, 0);
    Image20 = picture("Image20", 0, QStringLiteral("Report Directory"));
    DirectoryEdit8 = named(new QLineEdit(p), "DirectoryEdit8");
    row(QStringLiteral("Stock Picture"), DirectoryEdit8, 1);
    Image21 = picture("Image21", 1, QStringLiteral("Stock Picture"));
    DirectoryEdit1 = named(new QLineEdit(p), "DirectoryEdit1");
    row(QStringLiteral("Log Book Directory"), DirectoryEdit1, 2);
    Image22 = picture("Image22", 2, QStringLiteral("Log Book Directory"));
    CurrencyEdit1 = named(new QLineEdit(p), "CurrencyEdit1");
    // The extension field ends 80 pixels after FieldX instead of at FieldRight.
    row(QStringLiteral("Log Book Extension"), CurrencyEdit1, 3, FieldX + 80);

    RadioGroup1 =
        named(new RadioGroup(QStringLiteral("Picture Option"),
                             {QStringLiteral("GDB"), QStringLiteral("Path")}, Qt::Horizontal, p),
              "RadioGroup1");
    // Sits right of the Stock Picture row's browse button, starting 16 pixels above that row.
    RadioGroup1->setGeometry(PictureX + 40, rowY(1) - 16, 170, 48);
    // Path is chosen until load reads the stored option.
    RadioGroup1->setItemIndex(1);

    dedtReportPath->setToolTip(
        QStringLiteral("Base folder of the reports; leaving the field fills "
                       "the report sub-folders (Analysis, Form, Journal, Listing, Misc)"));
    dedtReportPath->setPlaceholderText(QStringLiteral("e.g. /opt/ZorvanPOS/Report"));
    DirectoryEdit8->setToolTip(
        QStringLiteral("Folder of the stock pictures (used when Picture Option is Path)"));
    DirectoryEdit8->setPlaceholderText(QStringLiteral("e.g. /opt/ZorvanPOS/Picture"));
    DirectoryEdit1->setToolTip(QStringLiteral("Folder of the log books"));
    DirectoryEdit1->setPlaceholderText(QStringLiteral("e.g. /opt/ZorvanPOS/Log"));
    CurrencyEdit1->setToolTip(QStringLiteral("File extension of the log books"));
    CurrencyEdit1->setPlaceholderText(QStringLiteral("e.g. 000"));
    RadioGroup1->setToolTip(
        QStringLiteral("Where the suite keeps stock pictures: in the database (GDB) "
                       "or in the Stock Picture folder (Path)"));
    RadioGroup1->setAccessibleName(QStringLiteral("Picture Option"));

    // Never shown, yet its fields are bound to report keys, so their values are loaded and saved
    // like visible ones; dedtReportPathExit fills five of them.
    GroupBox3 = named(new QGroupBox(QStringLiteral("Report Directories"), p), "GroupBox3");
    GroupBox3->hide();
    auto sub = [this](const char* name) { return named(new QLineEdit(GroupBox3), name); };
    dedtInventory = sub("dedtInventory");
    dedtTransaction = sub("dedtTransaction");
    dedtXZ = sub("dedtXZ");
    dedtListing = sub("dedtListing");
    dedtMisc = sub("dedtMisc");
    dedtSales = sub("dedtSales");
    dedtCustom = sub("dedtCustom");
    dedtCustomer = sub("dedtCustomer");

    // Never shown; its three check boxes are still loaded and saved through logBindings.
    GroupBox2 = named(new QGroupBox(QStringLiteral("Log Directory"), p), "GroupBox2");
    GroupBox2->hide();
    CheckBox1 = named(new QCheckBox(QStringLiteral("Zorvan POS Office"), GroupBox2), "CheckBox1");
    CheckBox2 =
        named(new QCheckBox(QStringLiteral("Zorvan POS Stock Inventory"), GroupBox2), "CheckBox2");
    CheckBox3 =
        named(new QCheckBox(QStringLiteral("Zorvan POS Office Reporter"), GroupBox2), "CheckBox3");

    // Hidden; their save work is done by BitBtn1Click and BitBtn3Click, which Apply calls
    // directly.
    BitBtn1 = named(new QPushButton(p), "BitBtn1");
    BitBtn1->hide();
    BitBtn3 = named(new QPushButton(p), "BitBtn3");
    BitBtn3->hide();

    connect(dedtReportPath, &ExitEdit::exited, this, &DirectoriesPage::dedtReportPathExit);
    connect(RadioGroup1, &RadioGroup::changed, this, &DirectoriesPage::RadioGroup1Click);
}

bool DirectoriesPage::picturesInFolder() const
{
    return RadioGroup1->itemIndex() == 1;
}

// The report folders, in the order their stage writes them.
FieldBindings DirectoriesPage::reportBindings() const
{
    using namespace Key;
    const char* report = Section::REPORT;
    return {
        {report, PATH, dedtReportPath},   {report, ANALYSIS, dedtInventory},
        {report, FORM, dedtTransaction},  {report, JOURNAL, dedtXZ},
        {report, LISTING, dedtListing},   {report, MISC, dedtMisc},
        {report, SALES, dedtSales},       {report, CUSTOM, dedtCustom},
        {report, CUSTOMER, dedtCustomer},
    };
}

// The log settings, written after the stock picture's two keys.
FieldBindings DirectoriesPage::logBindings() const
{
    using namespace Key;
    const char* report = Section::REPORT;
    return {
        {report, LOG, DirectoryEdit1},
        {report, LOG_EXT, CurrencyEdit1, "000"},
        {report, KLYPOSW_LOG, CheckBox1, Encoding::Boolean},
        {report, STOCKW_LOG, CheckBox2, Encoding::Boolean},
        {report, REPORTW_LOG, CheckBox3, Encoding::Boolean},
    };
}

FieldBinding DirectoriesPage::pictureBinding() const
{
    return {Section::DATABASE, Key::STOCK_PHOTO_PATH, DirectoryEdit8};
}

// Reads the report folders, then the picture folder and option, then the log settings. The option
// is Path only when the stored text equals PATH exactly; any other text, or an absent key, selects
// GDB.
void DirectoriesPage::load(const SettingsFile& settings)
{
    loadBindings(settings, reportBindings());
    loadBindings(settings, {pictureBinding()});
    RadioGroup1->setItemIndex(settings.readText(QLatin1String(Section::DATABASE),
                                                Key::STOCK_PHOTO_LOADSAVE) == QLatin1String("PATH")
                                  ? 1
                                  : 0);
    loadBindings(settings, logBindings());
}

void DirectoriesPage::dedtReportPathExit()
{
    // Overwrites the five checked sub-folders from the base; Sales, Custom and Customer keep their
    // text. With base /opt/R and separator '/', Analysis becomes /opt/R/Analysis; an empty base
    // gives /Analysis.
    const QString base = dedtReportPath->text();
    const QString sep = QDir::separator();
    dedtInventory->setText(base + sep + QStringLiteral("Analysis"));
    dedtTransaction->setText(base + sep + QStringLiteral("Form"));
    dedtXZ->setText(base + sep + QStringLiteral("Journal"));
    dedtListing->setText(base + sep + QStringLiteral("Listing"));
    dedtMisc->setText(base + sep + QStringLiteral("Misc"));
}

void DirectoriesPage::RadioGroup1Click()
{
    // The picture folder can be edited only when Path is chosen; BitBtn3Click still saves its text
    // when it is disabled.
    DirectoryEdit8->setEnabled(RadioGroup1->itemIndex() != 0);
}

// First Apply stage: the base folder and all eight sub-folders.
void DirectoriesPage::BitBtn1Click(SettingsFile& settings) const
{
    storeBindings(settings, reportBindings());
}

// Writes the picture folder, then the option as PATH or GDB, then the log settings.
void DirectoriesPage::BitBtn3Click(SettingsFile& settings) const
{
    storeBindings(settings, {pictureBinding()});
    settings.writeText(QLatin1String(Section::DATABASE), Key::STOCK_PHOTO_LOADSAVE,
                       picturesInFolder() ? QStringLiteral("PATH") : QStringLiteral("GDB"));
    storeBindings(settings, logBindings());
}
