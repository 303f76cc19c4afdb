#pragma once

#include "NameTable.h"

struct IniLine;

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

// An INI file held as its bytes, read and changed one value at a time with the rules of the
// Windows private-profile functions, which the suite's other programs use on the same files:
// - CRLF, LF and a lone CR each end a line, freely mixed;
// - a section header is a line whose first non-blank is "[" and that holds a "]"; its name is
//   the text up to the last "]", trimmed; a "[" line without "]" is an ordinary key line;
// - a key line is split at its first "="; a line without one is a key without a value;
// - names are trimmed of blanks (space, TAB, VT, FF) and matched ASCII-case-insensitively;
//   the first section of a name and, inside it, the first key of a name win;
// - a value read ends at a NUL, is trimmed, and loses one outer pair of the same quote
//   character (" or ') when it has at least two characters; "a=" is empty, not absent.
// Lines before the first header belong to a nameless section (name "").
//
// A write replaces one value in place and keeps every other byte (comments, blank lines,
// spacing, duplicate and unknown lines, each line's own line end); a new key goes at the end of
// its section (before trailing blank lines), a new section at the end of the document; a new
// line takes the first line end of the file (CRLF in an empty one).
//
// Encoding: a file starting with a UTF-8 byte-order mark is UTF-8, one starting with a UTF-16LE
// mark is UTF-16LE, any other is Windows-1252. The byte interface below works on the
// document's text bytes: Windows-1252 for such files and UTF-8 for the other two (a UTF-16LE
// file is held as UTF-8 and written back unit for unit). decode() and encode() convert.
//
// Finding a section or a key costs a hash look-up, not a scan, so a document of thousands of
// sections stays fast. Lines are not held one by one: the document is its text and, per name,
// the offset of the first section and of the first key in each section looked into. Sections
// are found by reading on from where the last look-up stopped, and a section's keys are indexed
// on its first look-up, so memory follows the names, not the lines, and a file of millions of
// lines costs little more than its bytes. Views returned stay valid until the next change of
// the document. Reading is not thread-safe, not even through const functions.
class IniDocument
{
public:
    enum class Encoding { Windows1252, Utf8Bom, Utf16LEBom };

    // One key line of a section, in file order.
    struct Entry
    {
        QByteArray key;                  // trimmed
        std::optional<QByteArray> value; // read as value() reads it; nothing for a line without "="
        QByteArray raw;                  // everything after the first "=", as stored
    };

    IniDocument();
    static IniDocument fromBytes(const QByteArray& fileBytes);
    // The file's bytes: its byte-order mark, then the lines in the file's encoding.
    QByteArray toBytes() const;

    Encoding encoding() const { return m_encoding; }
    QString decode(QByteArrayView text) const;
    // The whole text, decoded, without a byte-order mark.
    QString text() const;
    // The text in the document's encoding, or nothing when a character cannot be held there
    // (listed in `unheld`).
    std::optional<QByteArray> encode(QStringView text, QStringList* unheld = nullptr) const;

    // The value as the profile functions read it; nothing when the section or key is absent or
    // the key's line has no "=". Not cut to a length: ProfileFile cuts the decoded text.
    std::optional<QByteArray> value(QByteArrayView section, QByteArrayView key) const;
    // As value(), as a view into the document.
    std::optional<QByteArrayView> valueView(QByteArrayView section, QByteArrayView key) const;
    // The stored bytes after the "=", trimmed, without the read rules; nothing as for value().
    std::optional<QByteArrayView> storedValue(QByteArrayView section, QByteArrayView key) const;
    bool hasSection(QByteArrayView section) const;

    // Section names in file order (first occurrence of each, as written in the file; the
    // nameless section is not listed).
    QList<QByteArray> sections() const;
    // Key names of the first matching section, in file order, first occurrence of each.
    QList<QByteArray> keys(QByteArrayView section) const;
    // Every key line of the first matching section, in file order, duplicates included; a
    // comment is a line without "=" to the profile functions, so it is listed without a value.
    QList<Entry> entries(QByteArrayView section) const;

    // Sets the first matching key of the first matching section, in place; appends the key or
    // the section when absent. A line break in `value` would split it into lines of its own, so
    // CR and LF are written as spaces. Returns false, changing nothing, when the key already
    // holds exactly `value` (its stored value, trimmed, is byte-identical).
    bool setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value);
    // Appends "[name]" and then each line ("key=value") at the end of the document, even when
    // a section of that name exists already (the first one still wins).
    // `blankLineBefore` separates it from a last line that is not blank.
    void appendSection(QByteArrayView name, const QList<QByteArray>& lines,
                       bool blankLineBefore = false);
    // The line end of the lines this document adds, for a document that has none of its own.
    void setNewLineEnd(QByteArrayView eol)
    {
        if (m_text.size() == m_from)
            m_eol = eol.toByteArray();
    }

private:
    // The first section of a name.
    struct Section
    {
        std::uint32_t header = Nameless; // the start of its header line
        std::int32_t keys = -1;          // its key index in m_keyIndexes, once it is built
    };
    static constexpr std::uint32_t Nameless = NameTable::None; // the lines before any header

    QByteArrayView sectionName(const Section& section) const;
    qsizetype bodyOf(const Section& section) const; // the start of its first line after the header
    std::int32_t knownSection(QByteArrayView name) const; // among those found so far
    std::int32_t findSection(QByteArrayView name) const;  // reading on as far as needed
    std::int32_t addSection(std::uint32_t header, QByteArrayView name) const;
    bool scanLine() const;
    qsizetype findKey(std::int32_t section, QByteArrayView name) const;
    // The bytes after the "=" of a key line, untrimmed.
    std::optional<QByteArrayView> rawValue(QByteArrayView section, QByteArrayView key) const;
    // Calls visit(line) for each line of the section after its header, in file order.
    template <typename Visit> void forEachLine(std::int32_t section, Visit visit) const;
    // Adds a key line to a section's index unless a key of its name is there already.
    void indexKey(NameTable& index, const IniLine& line) const;
    const NameTable& keyIndex(std::int32_t section) const;
    void forget();
    void splice(qsizetype at, qsizetype length, QByteArrayView bytes);

    Encoding m_encoding = Encoding::Windows1252;
    QByteArray m_source;       // the bytes a UTF-16LE document was read from, while it is unchanged
    QByteArray m_text;         // the text bytes (a UTF-8 file's mark included, so unconverted)
    qsizetype m_from = 0;      // where the lines start in m_text (after a UTF-8 mark)
    QByteArray m_tail;         // an odd last byte of a UTF-16LE file
    QByteArray m_eol = "\r\n"; // for lines this document adds
    bool m_changed = false;

    // Found so far; kept over an edit (their offsets moved), dropped when an edit makes a header.
    mutable std::vector<Section> m_sections;     // first section of each name, in file order
    mutable NameTable m_sectionIndex;            // name -> index in m_sections
    mutable std::vector<NameTable> m_keyIndexes; // per looked-into section: name -> line start
    mutable qsizetype m_scanned = 0;             // sections are known up to this line start
    mutable bool m_headerSeen = false;           // a header lies before m_scanned
};
