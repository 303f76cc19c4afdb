/*
 * Moves a page's controls to and from the settings file through one list of bindings: loadBindings
 * fills each line edit or check box from its section and key, and storeBindings writes them back
 * in list order, the encoding deciding the stored form.
 */
#include "FieldBinding.h"

#include "SettingsFile.h"

#include <QCheckBox>
#include <QLineEdit>

// A text binding sets only the line edit and leaves box null; a null defaultText makes an absent
// key load as an empty string.
FieldBinding::FieldBinding(const char* section, const char* key, QLineEdit* field,
                           const char* defaultText)
    : section(section), key(key), encoding(Encoding::Text), field(field), defaultText(defaultText)
{
}

// A check box binding leaves field null, so its encoding has to be Boolean or Flag, because the
// Text cases read field.
FieldBinding::FieldBinding(const char* section, const char* key, QCheckBox* box, Encoding encoding)
    : section(section), key(key), encoding(encoding), box(box)
{
}

void loadBindings(const SettingsFile& settings, const FieldBindings& bindings)
{
    for (const FieldBinding& b : bindings) {
        const QString section = QLatin1String(b.section);
        const QString key = QLatin1String(b.key);
        switch (b.encoding) {
        case Encoding::Text:
            b.field->setText(settings.readText(
                section, key, b.defaultText ? QLatin1String(b.defaultText) : QString()));
            break;
        case Encoding::Boolean:
            b.box->setChecked(settings.readBool(section, key));
            break;
        // An absent key reads as "F" and so unchecks the box; any value other than exactly "T",
        // such as "t" or "1", unchecks it too.
        case Encoding::Flag:
            b.box->setChecked(settings.readText(section, key, QStringLiteral("F")) ==
                              QLatin1String("T"));
            break;
        }
    }
}

void storeBindings(SettingsFile& settings, const FieldBindings& bindings)
{
    for (const FieldBinding& b : bindings) {
        const QString section = QLatin1String(b.section);
        const QString key = QLatin1String(b.key);
        switch (b.encoding) {
        case Encoding::Text:
            settings.writeText(section, key, b.field->text());
            break;
        case Encoding::Boolean:
            settings.writeBool(section, key, b.box->isChecked());
            break;
        case Encoding::Flag:
            // Writes the same "T" or "F" that loading tests for, so a store followed by a load
            // gives back the same state.
            settings.writeText(section, key,
                               b.box->isChecked() ? QStringLiteral("T") : QStringLiteral("F"));
            break;
        }
    }
}
