/*
 * Reads single lines of an INI text where they lie, giving offsets into the whole text instead of
 * copies. at() finds a line's bounds with endAt() and after() and then sorts it into blank, header
 * or key line. keyNameAt() reads only a key's name.
 */
#include "IniLine.h"

#include "NameRule.h"

qsizetype IniLine::endAt(QByteArrayView text, qsizetype pos)
{
    const char* data = text.data();
    const qsizetype size = text.size();
    while (pos < size && !isLineBreak(data[pos]))
        ++pos;
    return pos;
}

qsizetype IniLine::after(QByteArrayView text, qsizetype end)
{
    if (end == text.size())
        return end;
    // A CRLF pair is one line end of two bytes, and any other CR or LF is one byte: in "a\r\nb",
    // end 1 gives 3.
    return end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
}

QByteArrayView IniLine::keyNameAt(QByteArrayView text, qsizetype start)
{
    const char* data = text.data();
    const qsizetype size = text.size();
    qsizetype end = start;
    while (end < size && data[end] != '=' && !isLineBreak(data[end]))
        ++end;
    return NameRule::trimmed(text.sliced(start, end - start));
}

IniLine IniLine::at(QByteArrayView text, qsizetype start)
{
    IniLine line;
    line.start = start;
    line.end = endAt(text, start);
    line.next = after(text, line.end);

    const QByteArrayView content = line.content(text);
    const QByteArrayView trimmed = NameRule::trimmed(content);
    if (trimmed.isEmpty())
        return line; // Blank
    QByteArrayView name;
    const qsizetype close = trimmed.front() == '[' ? trimmed.lastIndexOf(']') : -1;
    // Since trimmed starts with "[", close > 0 means a "]" comes after it; "[]" gives close 1 and
    // an empty name.
    if (close > 0) {
        line.kind = Kind::Header;
        name = NameRule::trimmed(trimmed.sliced(1, close - 1));
    } else {
        // The split is at the first "=" of the untrimmed content, so equals is stored as an
        // absolute offset.
        const qsizetype equals = content.indexOf('=');
        line.kind = equals < 0 ? Kind::KeyOnly : Kind::Key;
        line.equals = equals < 0 ? -1 : start + equals;
        name = NameRule::trimmed(equals < 0 ? content : content.first(equals));
    }
    // Every name view slices text, so this pointer difference is the name's offset in the whole
    // text.
    line.nameStart = name.data() - text.data();
    line.nameLength = name.size();
    return line;
}
