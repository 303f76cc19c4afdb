// IniDocument, the reader and writer of Register.ini and the alias configuration: any file must
// read without harm and come back byte for byte, and setting one value must change that value
// and nothing else.
//
// Input: a file, then a section name, a key name and a value, separated by the last three 0x01
// bytes; without three of them the input is only a file. The file may start with a UTF-8 or a
// UTF-16LE byte-order mark; names and value are then UTF-8 (made valid for a UTF-16LE file, as
// the document holds such a file as UTF-8).

#include "FuzzText.h"
#include "IniDocument.h"

#include <cstddef>
#include <cstdint>

using namespace FuzzText;

namespace {

struct Operation
{
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

bool split(const QByteArray& input, QByteArray* file, Operation* operation)
{
    qsizetype cut[3];
    qsizetype from = input.size() - 1;
    for (int i = 2; i >= 0; --i) {
        cut[i] = from < 0 ? -1 : input.lastIndexOf('\x01', from);
        if (cut[i] < 0) {
            *file = input;
            return false;
        }
        from = cut[i] - 1;
    }
    *file = input.first(cut[0]);
    operation->section = input.sliced(cut[0] + 1, cut[1] - cut[0] - 1);
    operation->key = input.sliced(cut[1] + 1, cut[2] - cut[1] - 1);
    operation->value = input.sliced(cut[2] + 1);
    return true;
}

QByteArray folded(QByteArray name)
{
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return name;
}

// A name that setValue writes so that it reads back as itself: a header keeps any text up to
// its last "]"; a key line must not split at an "=" of the name or look like a header.
bool usableName(const QByteArray& name, bool key)
{
    if (name.isEmpty() || hasBlankEnds(name) || name.contains('\r') || name.contains('\n'))
        return false;
    return !key || (!name.contains('=') && !name.startsWith('['));
}

bool sameEntries(const QList<IniDocument::Entry>& a, const QList<IniDocument::Entry>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].value != b[i].value || a[i].raw != b[i].raw)
            return false;
    }
    return true;
}

// The hash look-ups agree with the lines: keys() lists the first entry of each name, in file
// order, and value() gives that entry's value.
void checkReading(const IniDocument& document)
{
    QList<QByteArray> sections = document.sections();
    sections.prepend(QByteArray()); // the lines before the first header
    for (const QByteArray& section : sections) {
        FUZZ_CHECK(section.isEmpty() || document.hasSection(section));
        const QList<QByteArray> keys = document.keys(section);
        qsizetype next = 0;
        // An entry of a name listed later cannot bear that name before its first entry, nor a
        // name listed earlier (it would be the same name).
        for (const IniDocument::Entry& entry : document.entries(section)) {
            if (next < keys.size() && entry.key == keys[next]) {
                FUZZ_CHECK(document.value(section, entry.key) == entry.value);
                ++next;
            }
        }
        FUZZ_CHECK(next == keys.size());
    }
}

// A changed document reads as its bytes do when read again.
void checkSameReading(const IniDocument& changed, const IniDocument& reread)
{
    QList<QByteArray> sections = changed.sections();
    FUZZ_CHECK(sections == reread.sections());
    sections.prepend(QByteArray());
    for (const QByteArray& section : sections)
        FUZZ_CHECK(sameEntries(changed.entries(section), reread.entries(section)));
}

// Where setValue works in a file's text, found line by line: the first key line of that name in
// the first section of that name, and the end of that section's last line that is not blank.
struct Place
{
    static constexpr size_t None = Units::npos;
    size_t keyStart = None, keyEnd = None;
    size_t sectionEnd = None;
};

Place placeOf(std::u16string_view text, std::u16string_view section, std::u16string_view key)
{
    Place place;
    bool inSection = false, seen = false;
    for (size_t pos = 0; pos < text.size();) {
        const Line line = lineAt(text, pos);
        const size_t next = pos + line.content.size() + line.end.size();
        std::u16string_view name;
        if (headerName(line.content, &name)) {
            inSection = !seen && sameName(name, section);
            seen = seen || inSection;
            if (inSection)
                place.sectionEnd = next;
        } else if (inSection && !trimmed(line.content).empty()) {
            place.sectionEnd = next;
            const auto lineKey = trimmed(line.content.substr(0, line.content.find(u'=')));
            if (place.keyStart == Place::None && sameName(lineKey, key)) {
                place.keyStart = pos;
                place.keyEnd = pos + line.content.size();
            }
        }
        pos = next;
    }
    return place;
}

// The file's text after setting `key` to `value` in `section`: in place, keeping the name and
// the blanks after "=", or a new line at the end of the section, or a new section at the end.
Units expectedText(const Units& text, const Place& place, const Units& section, const Units& key,
                   const Units& value)
{
    const Units eol = firstLineEnd(text, u"\r\n");
    const bool open = !text.empty() && !isLineBreak(text.back()); // a last line without a line end
    if (place.keyStart != Place::None) {
        Units line = text.substr(place.keyStart, place.keyEnd - place.keyStart);
        size_t valueStart = line.find(u'=');
        if (valueStart == Units::npos) {
            line += u'=';
            valueStart = line.size();
        } else {
            ++valueStart;
            while (valueStart < line.size() && isBlank(line[valueStart]))
                ++valueStart;
        }
        return text.substr(0, place.keyStart) + line.substr(0, valueStart) + value +
               text.substr(place.keyEnd);
    }
    if (place.sectionEnd != Place::None) {
        const Units fix = place.sectionEnd == text.size() && open ? eol : Units();
        return text.substr(0, place.sectionEnd) + fix + key + u'=' + value + eol +
               text.substr(place.sectionEnd);
    }
    return text + (open ? eol : Units()) + u'[' + section + u']' + eol + key + u'=' + value + eol;
}

void checkSetValue(const QByteArray& file, IniDocument& document, const Operation& operation)
{
    const bool wide = document.encoding() == IniDocument::Encoding::Utf16LEBom;
    Operation op = operation;
    if (wide) {
        for (QByteArray* text : {&op.section, &op.key, &op.value})
            *text = QString::fromUtf8(*text).toUtf8();
    }
    const std::optional<QByteArray> expected = readBack(op.value);
    if (!usableName(op.section, false) || !usableName(op.key, true) || !expected) {
        // Only that nothing breaks: such a call writes what the file cannot read back as given.
        checkReading(document);
        document.setValue(op.section, op.key, op.value);
        IniDocument::fromBytes(document.toBytes());
        return;
    }

    const File before = fileOf(file);
    const Units section = unitsOf(op.section, wide), key = unitsOf(op.key, wide);
    const Place place = placeOf(before.text, section, key);
    bool hadKey = false;
    for (const QByteArray& name : document.keys(op.section))
        hadKey = hadKey || folded(name) == folded(op.key);
    FUZZ_CHECK(document.hasSection(op.section) == (place.sectionEnd != Place::None));
    FUZZ_CHECK(hadKey == (place.keyStart != Place::None));

    const bool changed = document.setValue(op.section, op.key, op.value);
    FUZZ_CHECK(document.value(op.section, op.key) == expected);
    const QByteArray bytes = document.toBytes();
    const IniDocument reread = IniDocument::fromBytes(bytes);
    FUZZ_CHECK(reread.value(op.section, op.key) == expected);
    checkReading(document);
    checkSameReading(document, reread);
    if (!changed) {
        FUZZ_CHECK(bytes == file);
        return;
    }
    const File after = fileOf(bytes);
    FUZZ_CHECK(after.mark == before.mark && after.tail == before.tail);
    FUZZ_CHECK(after.text ==
               expectedText(before.text, place, section, key, unitsOf(*expected, wide)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray file;
    Operation operation;
    const bool hasOperation = split(input, &file, &operation);

    IniDocument document = IniDocument::fromBytes(file);
    FUZZ_CHECK(document.toBytes() == file);
    if (hasOperation)
        checkSetValue(file, document, operation);
    else
        checkReading(document);
    return 0;
}
