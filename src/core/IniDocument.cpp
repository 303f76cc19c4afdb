/*
 * Holds a settings file's bytes as text and answers lookups of sections and keys without parsing
 * the whole file first. fromBytes keeps bytes without a mark as they are, and converts UTF-16LE to
 * UTF-8 while keeping the original bytes for toBytes. A lookup scans lines from m_scanned only
 * until the wanted header turns up, recording each new section in m_sectionIndex. A section's key
 * index is built on its first use. Every edit goes through splice, which shifts the stored
 * offsets, and an edit that turns a line into a header calls forget so the indexes are rebuilt
 * from the start.
 */
#include "IniDocument.h"

#include "IniLine.h"
#include "NameRule.h"
#include "TextEncoding.h"

#include <algorithm>
#include <stdexcept>

namespace {

const QByteArray Utf8Mark("\xef\xbb\xbf");
const QByteArray Utf16LEMark("\xff\xfe");

// Offsets into the text are held in 32 bits.
constexpr qsizetype MaxTextSize = qsizetype(NameTable::None) - 1;

using NameRule::isBlank;
using NameRule::trimmed;
using Kind = IniLine::Kind;

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return NameRule::sameTrimmed(a, b);
}

// Sections and keys both hash and compare through NameRule, so a lookup hashes exactly as the
// insert did, and the comparator settles collisions.
std::uint64_t nameHash(QByteArrayView name)
{
    return NameRule::hash(name, 0);
}

// A stored value as the profile functions return it: up to a NUL, trimmed, one outer pair of
// the same quote removed.
QByteArrayView readValue(QByteArrayView raw)
{
    // For example, raw `  "a b"  ` gives a b; `'x"` keeps both quotes because they differ;
    // "ab\0cd" gives ab.
    const qsizetype nul = raw.indexOf('\0');
    QByteArrayView text = trimmed(nul < 0 ? raw : raw.first(nul));
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        text = text.sliced(1, text.size() - 2);
    return text;
}

QByteArray flattened(QByteArrayView text)
{
    // CR and LF become spaces, so a written value or section name cannot start a line of its own:
    // "a\r\nb" becomes "a  b".
    QByteArray flat = text.toByteArray();
    if (flat.contains('\r') || flat.contains('\n'))
        flat.replace('\r', ' ').replace('\n', ' ');
    return flat;
}

} // namespace

IniDocument::IniDocument() = default;

IniDocument IniDocument::fromBytes(const QByteArray& fileBytes)
{
    IniDocument doc;
    // The UTF-8 mark stays inside m_text and m_from points past it, so scans and text() start
    // after the mark while toBytes writes it back unchanged.
    if (fileBytes.startsWith(Utf8Mark)) {
        doc.m_encoding = Encoding::Utf8Bom;
        doc.m_text = fileBytes;
        doc.m_from = Utf8Mark.size();
    } else if (fileBytes.startsWith(Utf16LEMark)) {
        doc.m_encoding = Encoding::Utf16LEBom;
        // m_source lets an unchanged document return its exact original bytes.
        doc.m_source = fileBytes;
        QByteArrayView units = QByteArrayView(fileBytes).sliced(Utf16LEMark.size());
        // An odd final byte is no whole code unit; it is kept in m_tail and appended again when
        // the document is written back.
        if (units.size() % 2 != 0) {
            doc.m_tail = units.last(1).toByteArray();
            units.chop(1);
        }
        doc.m_text = TextEncoding::utf16LEToUtf8(units);
    } else {
        // Without a mark the bytes are held as they are, and m_encoding keeps its default.
        doc.m_text = fileBytes;
    }
    if (doc.m_text.size() > MaxTextSize)
        throw std::length_error("a settings file of 4 GiB or more");
    // Lines this document adds end as the file's first line does.
    const IniLine first = IniLine::at(doc.m_text, doc.m_from);
    // m_eol is set only when the first line has a line end; otherwise it keeps its default.
    if (first.next > first.end)
        doc.m_eol = doc.m_text.sliced(first.end, first.next - first.end);
    doc.m_scanned = doc.m_from;
    return doc;
}

QByteArrayView IniDocument::sectionName(const Section& section) const
{
    return section.header == Nameless ? QByteArrayView()
                                      : IniLine::at(m_text, section.header).name(m_text);
}

qsizetype IniDocument::bodyOf(const Section& section) const
{
    // A nameless section's lines start at the text's start, after any mark; a named one's start at
    // the line after its header.
    return section.header == Nameless ? m_from : IniLine::at(m_text, section.header).next;
}

// Const because lookups only fill caches. The header is stored as an offset that splice shifts,
// and -1 marks a key index that keyIndex has not built yet.
std::int32_t IniDocument::addSection(std::uint32_t header, QByteArrayView name) const
{
    const auto index = std::int32_t(m_sections.size());
    m_sections.push_back({header, -1});
    m_sectionIndex.insert(nameHash(name), std::uint32_t(index));
    return index;
}

// Reads the line at m_scanned for a section that is not known yet; true when it adds one.
bool IniDocument::scanLine() const
{
    // Most lines are neither headers nor the first filled line before them: those are passed
    // over by their first byte that is not blank, without being read as a key.
    const char* data = m_text.constData();
    const qsizetype size = m_text.size();
    qsizetype pos = m_scanned;
    while (pos < size && isBlank(data[pos]))
        ++pos;
    // A line is read in full only when its first non-blank byte is '[', or, before any header,
    // when it is not empty; every other line just moves m_scanned on.
    const bool mayMatter =
        pos < size && (data[pos] == '[' || (!m_headerSeen && !IniLine::isLineBreak(data[pos])));
    if (!mayMatter) {
        m_scanned = IniLine::after(m_text, IniLine::endAt(m_text, pos));
        return false;
    }
    const IniLine line = IniLine::at(m_text, m_scanned);
    m_scanned = line.next;
    if (line.kind == Kind::Header) {
        m_headerSeen = true;
        const QByteArrayView name = line.name(m_text);
        // A header repeating an earlier name adds nothing: lookups reach the first section of that
        // name, and the lines under the repeat are visited for no section.
        if (knownSection(name) >= 0)
            return false;
        addSection(std::uint32_t(line.start), name);
        return true;
    }
    // The lines before the first header are a section without a name once one of them is not
    // blank.
    if (!m_headerSeen && line.kind != Kind::Blank && m_sections.empty()) {
        addSection(Nameless, {});
        return true;
    }
    return false;
}

std::int32_t IniDocument::knownSection(QByteArrayView name) const
{
    // Only sections scanned so far are searched; the hash narrows the candidates and the lambda
    // compares their header names.
    const std::uint32_t found = m_sectionIndex.find(nameHash(name), [this, name](std::uint32_t s) {
        return sameName(sectionName(m_sections[s]), name);
    });
    return found == NameTable::None ? -1 : std::int32_t(found);
}

std::int32_t IniDocument::findSection(QByteArrayView name) const
{
    std::int32_t found = knownSection(name);
    // Reads on line by line until the name turns up or the text ends. Each scanLine adds at most
    // one section, so only the newest needs checking, and lines after a match stay unscanned.
    while (found < 0 && m_scanned < m_text.size()) {
        if (scanLine() && sameName(sectionName(m_sections.back()), name))
            found = std::int32_t(m_sections.size() - 1);
    }
    return found;
}

template <typename Visit> void IniDocument::forEachLine(std::int32_t section, Visit visit) const
{
    for (qsizetype pos = bodyOf(m_sections[section]); pos < m_text.size();) {
        const IniLine line = IniLine::at(m_text, pos);
        // Stops at the next header of any name; blank and other lines reach the visitor too.
        if (line.kind == Kind::Header)
            return;
        visit(line);
        pos = line.next;
    }
}

void IniDocument::indexKey(NameTable& index, const IniLine& line) const
{
    if (line.kind != Kind::Key && line.kind != Kind::KeyOnly)
        return;
    const QByteArrayView name = line.name(m_text);
    const std::uint64_t hash = nameHash(name);
    const auto same = [this, name](std::uint32_t at) {
        return sameName(IniLine::keyNameAt(m_text, at), name);
    };
    // Only the first line of a key name is indexed, so lookups and setValue act on the first of
    // duplicate keys; the stored value is that line's start offset.
    if (index.find(hash, same) == NameTable::None)
        index.insert(hash, std::uint32_t(line.start));
}

const NameTable& IniDocument::keyIndex(std::int32_t section) const
{
    Section& s = m_sections[section];
    // Built on first use from the section's lines and cached by its position in m_keyIndexes.
    if (s.keys >= 0)
        return m_keyIndexes[s.keys];
    NameTable index;
    forEachLine(section, [&](const IniLine& line) { indexKey(index, line); });
    s.keys = std::int32_t(m_keyIndexes.size());
    m_keyIndexes.push_back(std::move(index));
    return m_keyIndexes.back();
}

qsizetype IniDocument::findKey(std::int32_t section, QByteArrayView name) const
{
    const std::uint32_t found =
        keyIndex(section).find(nameHash(name), [this, name](std::uint32_t at) {
            return sameName(IniLine::keyNameAt(m_text, at), name);
        });
    return found == NameTable::None ? -1 : qsizetype(found);
}

void IniDocument::forget()
{
    // Drops every cached offset and restarts scanning at m_from; the next lookup rebuilds what it
    // needs from the edited text.
    m_sections.clear();
    m_sectionIndex.clear();
    m_keyIndexes.clear();
    m_scanned = m_from;
    m_headerSeen = false;
}

// Replaces `length` bytes at `at` with `bytes`, within one line or at a line's start, and moves
// every known offset behind them.
void IniDocument::splice(qsizetype at, qsizetype length, QByteArrayView bytes)
{
    // For example, replacing 3 bytes at 10 with 5 gives delta 2 and moves each offset at 13 or
    // beyond by 2. An insertion at a line's start (length 0) moves that line's own offset, since
    // the new bytes go before it.
    const qsizetype delta = bytes.size() - length;
    if (m_text.size() + delta > MaxTextSize)
        throw std::length_error("a settings file of 4 GiB or more");
    m_text.replace(at, length, bytes);
    m_changed = true;
    if (delta == 0)
        return;
    const qsizetype behind = at + length;
    const auto move = [behind, delta](std::uint32_t& offset) {
        if (qsizetype(offset) >= behind)
            offset = std::uint32_t(offset + delta);
    };
    for (Section& section : m_sections) {
        // Nameless is a marker, not an offset, so it is never moved.
        if (section.header != Nameless)
            move(section.header);
    }
    for (NameTable& index : m_keyIndexes)
        index.changeValues(move);
    if (m_scanned >= behind)
        m_scanned += delta;
}

QByteArray IniDocument::toBytes() const
{
    switch (m_encoding) {
    case Encoding::Utf16LEBom:
        // An unchanged UTF-16 document returns its source bytes, so reading and writing alters
        // nothing.
        if (!m_changed)
            return m_source;
        return Utf16LEMark + TextEncoding::utf8ToUtf16LE(m_text) + m_tail;
    case Encoding::Utf8Bom:
    // UTF-8 text already begins with its mark, so both go out as m_text.
    case Encoding::Windows1252:
        break;
    }
    return m_text;
}

QString IniDocument::decode(QByteArrayView text) const
{
    return m_encoding == Encoding::Windows1252 ? TextEncoding::fromWindows1252(text)
                                               : QString::fromUtf8(text);
}

QString IniDocument::text() const
{
    return decode(QByteArrayView(m_text).sliced(m_from));
}

std::optional<QByteArray> IniDocument::encode(QStringView text, QStringList* unheld) const
{
    return m_encoding == Encoding::Windows1252 ? TextEncoding::toWindows1252(text, unheld)
                                               : TextEncoding::toUtf8(text, unheld);
}

std::optional<QByteArray> IniDocument::value(QByteArrayView section, QByteArrayView key) const
{
    const auto view = valueView(section, key);
    return view ? std::optional(view->toByteArray()) : std::nullopt;
}

std::optional<QByteArrayView> IniDocument::rawValue(QByteArrayView section,
                                                    QByteArrayView key) const
{
    const std::int32_t s = findSection(trimmed(section));
    const qsizetype at = s < 0 ? -1 : findKey(s, trimmed(key));
    if (at < 0)
        return std::nullopt;
    const IniLine line = IniLine::at(m_text, at);
    // A key line without a value reads as absent, the same as a missing key.
    if (line.kind != Kind::Key)
        return std::nullopt;
    return line.rawValue(m_text);
}

std::optional<QByteArrayView> IniDocument::valueView(QByteArrayView section,
                                                     QByteArrayView key) const
{
    const auto raw = rawValue(section, key);
    return raw ? std::optional(readValue(*raw)) : std::nullopt;
}

std::optional<QByteArrayView> IniDocument::storedValue(QByteArrayView section,
                                                       QByteArrayView key) const
{
    // Unlike valueView, only blanks are trimmed: quotes, and any text after a NUL, stay.
    const auto raw = rawValue(section, key);
    return raw ? std::optional(trimmed(*raw)) : std::nullopt;
}

bool IniDocument::hasSection(QByteArrayView section) const
{
    return findSection(trimmed(section)) >= 0;
}

QList<QByteArray> IniDocument::sections() const
{
    // Scans the rest of the text so every header is known. The nameless section and repeated names
    // are not listed, and each name is spelled as in its first header.
    while (m_scanned < m_text.size())
        scanLine();
    QList<QByteArray> names;
    for (const Section& section : m_sections) {
        if (section.header != Nameless)
            names.append(sectionName(section).toByteArray());
    }
    return names;
}

QList<QByteArray> IniDocument::keys(QByteArrayView section) const
{
    QList<QByteArray> names;
    const std::int32_t s = findSection(trimmed(section));
    if (s < 0)
        return names;
    forEachLine(s, [&](const IniLine& line) {
        // A name is listed only at the line the key index holds for it, so a key appearing twice
        // is listed once, at its first place.
        if ((line.kind == Kind::Key || line.kind == Kind::KeyOnly) &&
            findKey(s, line.name(m_text)) == line.start)
            names.append(line.name(m_text).toByteArray());
    });
    return names;
}

QList<IniDocument::Entry> IniDocument::entries(QByteArrayView section) const
{
    QList<Entry> found;
    const std::int32_t s = findSection(trimmed(section));
    if (s < 0)
        return found;
    forEachLine(s, [&](const IniLine& line) {
        // Unlike keys, every key line is returned, duplicates included; a line without a value
        // gets no value and an empty raw text.
        if (line.kind == Kind::Key) {
            const QByteArrayView raw = line.rawValue(m_text);
            found.append(
                {line.name(m_text).toByteArray(), readValue(raw).toByteArray(), raw.toByteArray()});
        } else if (line.kind == Kind::KeyOnly) {
            found.append({line.name(m_text).toByteArray(), std::nullopt, QByteArray()});
        }
    });
    return found;
}

bool IniDocument::setValue(QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    // True when the text changed. A missing section is appended at the end, with the key as its
    // only line.
    const QByteArray flat = flattened(value);
    const QByteArrayView sectionName = trimmed(section);
    const QByteArrayView keyName = trimmed(key);
    const std::int32_t s = findSection(sectionName);
    if (s < 0) {
        appendSection(sectionName, {keyName.toByteArray() + '=' + flat});
        return true;
    }
    const qsizetype found = findKey(s, keyName);
    if (found >= 0) {
        const IniLine line = IniLine::at(m_text, found);
        if (line.kind == Kind::Key) {
            const QByteArrayView raw = line.rawValue(m_text);
            // An equal trimmed value leaves the text untouched and returns false, so an unchanged
            // document still writes its original bytes.
            if (trimmed(raw) == QByteArrayView(flat))
                return false;
            // The spacing after "=" stays, unless the new value brings its own.
            qsizetype valueStart = line.equals + 1;
            // For example, "key = old" set to "new" becomes "key = new", and "key=old" set to "
            // new" becomes "key=  new".
            if (flat.isEmpty() || !isBlank(flat.front())) {
                while (valueStart < line.end && isBlank(m_text.at(valueStart)))
                    ++valueStart;
            }
            // This catches a new value that differs from the trimmed old one only by leading
            // blanks that are already there.
            if (QByteArrayView(m_text.constData() + valueStart, line.end - valueStart) ==
                QByteArrayView(flat))
                return false;
            splice(valueStart, line.end - valueStart, flat);
        } else {
            splice(line.end, 0, '=' + flat); // the very line gets its value
        }
        // A "[name" line given a value with a "]" has become a header: the document no longer
        // reads as it was indexed.
        if (IniLine::at(m_text, found).kind == Kind::Header)
            forget();
        return true;
    }
    // A new key goes after the section's last line that is not blank.
    IniLine filled =
        IniLine::at(m_text, m_sections[s].header == Nameless ? m_from : m_sections[s].header);
    forEachLine(s, [&](const IniLine& line) {
        if (line.kind != Kind::Blank)
            filled = line;
    });
    QByteArray added;
    qsizetype at = filled.next;
    // For example, adding y=2 to "[A]\nx=1" with m_eol "\n" gives "[A]\nx=1\ny=2\n".
    if (filled.next == filled.end) { // the file's last line, without a line end
        added = m_eol;
        at = filled.end;
    }
    const qsizetype lineStart = at + added.size();
    added += keyName.toByteArray() + '=' + flat + m_eol;
    splice(at, 0, added);
    const IniLine line = IniLine::at(m_text, lineStart);
    if (line.kind == Kind::Header) {
        forget(); // a key named "[x]" makes a header of its line
        return true;
    }
    // findKey above has built this section's key index, so keys is set; the new line is added to
    // it instead of rebuilding it.
    indexKey(m_keyIndexes[m_sections[s].keys], line);
    return true;
}

void IniDocument::appendSection(QByteArrayView name, const QList<QByteArray>& lines,
                                bool blankLineBefore)
{
    QByteArray added;
    qsizetype start = m_from;
    // An empty text, or one holding only the mark, gets the header at m_from with no line end
    // before it.
    if (m_text.size() > m_from) {
        // The last line: the one after the last line break that is not the text's own end.
        start = m_text.size();
        if (m_text.endsWith("\r\n"))
            start -= 2;
        else if (IniLine::isLineBreak(m_text.back()))
            start -= 1;
        while (start > m_from && !IniLine::isLineBreak(m_text.at(start - 1)))
            --start;
        const IniLine last = IniLine::at(m_text, start);
        // A last line without a line end gets one first, so the header starts on a line of its
        // own.
        if (last.next == last.end)
            added += m_eol;
        if (blankLineBefore && last.kind != Kind::Blank)
            added += m_eol;
    }
    added += '[' + flattened(trimmed(name)) + ']' + m_eol;
    for (const QByteArray& text : lines)
        added += flattened(text) + m_eol;
    // Found by reading on, from the last line, whose line end may be new: a section of that
    // name further up still comes first.
    const qsizetype scanned = std::min(m_scanned, start);
    splice(m_text.size(), 0, added);
    m_scanned = scanned;
}
