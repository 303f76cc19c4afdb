#pragma once

#include <QString>

#include <vector>

class QCheckBox;
class QLineEdit;
class SettingsFile;

// How a value is stored in Register.ini.
enum class Encoding {
    Text,    // the field's text as it stands
    Boolean, // "1" / "0", read as an integer
    Flag,    // "T" / "F", true only for exactly "T"
};

// One (control, key) pair of a page: a page lists its pairs once, in the order it writes them,
// and loads and stores them from that one list.
struct FieldBinding
{
    FieldBinding(const char* section, const char* key, QLineEdit* field,
                 const char* defaultText = nullptr);
    FieldBinding(const char* section, const char* key, QCheckBox* box, Encoding encoding);

    const char* section;
    const char* key;
    Encoding encoding;
    QLineEdit* field = nullptr;
    QCheckBox* box = nullptr;
    const char* defaultText = nullptr; // what an absent key loads as (Text only)
};

using FieldBindings = std::vector<FieldBinding>;

void loadBindings(const SettingsFile& settings, const FieldBindings& bindings);
void storeBindings(SettingsFile& settings, const FieldBindings& bindings);
