/*
 * Builds the modules page and saves its language, master setup file and six module switches to the
 * settings file. bindings ties the check boxes and the setup path to keys; load reads them and
 * then the stored language position, and BitBtn4Click, one of Apply's stages, writes them back
 * with the language last. The browse handler fills the setup path through the file picker service
 * held in m_services.
 */
#include "ModulesPage.h"

#include "FieldBinding.h"

#include "AccessibleNames.h"

#include "Errors.h"
#include "Keys.h"
#include "SettingsFile.h"
#include "Widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <limits>

ModulesPage::ModulesPage(const Services& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("ModulesPage"));

    GroupBox8 = named(new QGroupBox(QStringLiteral("Default Language "), this), "GroupBox8");
    GroupBox8->setGeometry(24, 16, 677, 64);
    auto* pleaseSelect = new QLabel(QStringLiteral("Please Select"), GroupBox8);
    pleaseSelect->setGeometry(16, 28, 150, 22);
    // Holds a single item, so only a stored position of 0 selects anything.
    ComboBox1 = named(new LabelledComboBox(GroupBox8), "ComboBox1");
    ComboBox1->addItem(QStringLiteral("English (Default)"));
    ComboBox1->setGeometry(186, 28, 220, 22);
    pleaseSelect->setBuddy(ComboBox1);
    ComboBox1->setAccessibleName(QStringLiteral("Default Language: Please Select"));
    ComboBox1->setToolTip(QStringLiteral("Language the suite's programs start in"));

    GroupBox7 =
        named(new QGroupBox(QStringLiteral("Load Master Setup.ini File"), this), "GroupBox7");
    GroupBox7->setGeometry(24, 96, 677, 64);
    auto* setupPath = new QLabel(QStringLiteral("Setup Ini Path"), GroupBox7);
    setupPath->setGeometry(16, 28, 150, 22);
    edtSetupini = named(new BrowseEdit(GroupBox7), "edtSetupini");
    edtSetupini->setGeometry(186, 28, 475, 22);
    setupPath->setBuddy(edtSetupini);
    edtSetupini->setAccessibleName(QStringLiteral("Setup Ini Path"));
    edtSetupini->setToolTip(QStringLiteral("The master Setup.ini file that the suite loads"));
    edtSetupini->setPlaceholderText(QStringLiteral("e.g. /opt/ZorvanPOS/Setup.ini"));
    // Relabelled only if the edit has a child action named browse.
    if (auto* browse = edtSetupini->findChild<QAction*>(QStringLiteral("browse"))) {
        browse->setText(QStringLiteral("Browse for the Setup.ini file"));
        browse->setToolTip(browse->text());
    }

    GroupBox5 =
        named(new QGroupBox(QStringLiteral("Enable/Disable Standard Modules"), this), "GroupBox5");
    GroupBox5->setGeometry(24, 176, 677, 96);
    auto* grid = new QGridLayout(GroupBox5);
    grid->setContentsMargins(16, 20, 16, 12);
    // Adds a check box to the grid; two rows by three columns hold the six modules.
    auto box = [this, grid](const char* caption, const char* name, int row, int column) {
        auto* check = named(new QCheckBox(QLatin1String(caption), GroupBox5), name);
        grid->addWidget(check, row, column);
        return check;
    };
    CheckBox10 = box("Backup System", "CheckBox10", 0, 0);
    CheckBox11 = box("Data Initiation", "CheckBox11", 1, 0);
    CheckBox12 = box("Mobile Messager", "CheckBox12", 0, 1);
    CheckBox13 = box("Patch Master", "CheckBox13", 1, 1);
    CheckBox14 = box("Polling Module", "CheckBox14", 0, 2);
    CheckBox15 = box("House Keeper", "CheckBox15", 1, 2);

    BitBtn4 = named(new QPushButton(this), "BitBtn4");
    BitBtn4->hide();

    connect(edtSetupini, &BrowseEdit::browseClicked, this, &ModulesPage::edtSetupiniButtonClick);
}

// The modules and the master setup file, in the order their stage writes them; the language
// follows.
FieldBindings ModulesPage::bindings() const
{
    using namespace Key;
    const char* link = Section::APPLICATION_LINK;
    return {
        {link, BACKUP_SYSTEM, CheckBox10, Encoding::Boolean},
        {link, DATA_INITIATION, CheckBox11, Encoding::Boolean},
        {link, MOBILE_MESSAGER, CheckBox12, Encoding::Boolean},
        {link, PATCH_MASTER, CheckBox13, Encoding::Boolean},
        {link, POLLING_MODULE, CheckBox14, Encoding::Boolean},
        {link, HOUSE_KEEPING, CheckBox15, Encoding::Boolean},
        {Section::DATABASE, LOAD_SETUP_INI_FILE, edtSetupini},
    };
}

// The language is stored as a list position, and text parseProfileInteger rejects throws instead
// of falling back. With one item, 0 selects it while 1 or -1 leaves no selection; BitBtn4Click
// then writes -1, which loads back as no selection.
void ModulesPage::load(const SettingsFile& settings)
{
    using namespace Key;
    loadBindings(settings, bindings());

    const QString stored =
        settings.readText(QLatin1String(Section::LANGUAGE), LANGUAGE, QStringLiteral("0"));
    const auto index = parseProfileInteger(stored);
    if (!index || *index < std::numeric_limits<int>::min() ||
        *index > std::numeric_limits<int>::max())
        throw CalvexError(QStringLiteral("'%1' is not a valid integer value").arg(stored));
    // A position that names no item leaves the list without a selection.
    ComboBox1->setCurrentIndex(*index >= 0 && *index < ComboBox1->count() ? int(*index) : -1);
}

void ModulesPage::edtSetupiniButtonClick()
{
    // Starts the picker from the field's current text, offering only ini files.
    const auto file = m_services.files->pickFile(
        window(), edtSetupini->text(),
        {{QStringLiteral("Setup Ini Files (*.ini)"), QStringLiteral("Setup.ini")}},
        QStringLiteral("ini"));
    // A cancelled picker returns nothing and the field keeps its text; otherwise /opt/My
    // Files/Setup.ini is stored inside quotes, while a path without a blank is stored as it is.
    if (!file)
        return;
    // The suite reads a path with a blank only when it is quoted.
    edtSetupini->setText(
        file->contains(QLatin1Char(' ')) ? QLatin1Char('"') + *file + QLatin1Char('"') : *file);
}

// Writes the module switches, then the setup path, then the current language position, which is -1
// when nothing is selected.
void ModulesPage::BitBtn4Click(SettingsFile& settings) const
{
    using namespace Key;
    storeBindings(settings, bindings());
    settings.writeText(QLatin1String(Section::LANGUAGE), LANGUAGE,
                       QString::number(ComboBox1->currentIndex()));
}
