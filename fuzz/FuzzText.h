#pragma once

// What the fuzz targets need to judge a file on their own: its text as code units, its lines,
// and names as the profile functions compare them. Deliberately simple, and independent of the
// code under test, so that a check does not share that code's mistakes.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

// An invariant that does not hold is a finding: stop at once, so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant failed at %s:%d: %s\n", __FILE__, __LINE__,            \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace FuzzText {

using Units = std::u16string;

// A file as its byte-order mark, its text as code units (a byte each, or UTF-16LE units) and
// the odd last byte a UTF-16LE file may have.
struct File
{
    QByteArray mark;
    Units text;
    QByteArray tail;
    bool wide() const { return mark.size() == 2; }
};

inline File fileOf(const QByteArray& bytes)
{
    File file;
    if (bytes.startsWith("\xef\xbb\xbf"))
        file.mark = bytes.left(3);
    else if (bytes.startsWith("\xff\xfe"))
        file.mark = bytes.left(2);
    const QByteArrayView body = QByteArrayView(bytes).sliced(file.mark.size());
    if (file.wide()) {
        for (qsizetype i = 0; i + 1 < body.size(); i += 2)
            file.text.push_back(char16_t(uchar(body[i]) | (uchar(body[i + 1]) << 8)));
        if (body.size() % 2 != 0)
            file.tail = body.last(1).toByteArray();
    } else {
        for (char c : body)
            file.text.push_back(uchar(c));
    }
    return file;
}

// Text given to the document's byte interface, as units of a file: a UTF-16LE document takes
// UTF-8, the others their own bytes.
inline Units unitsOf(QByteArrayView text, bool wide)
{
    if (wide) {
        const QString string = QString::fromUtf8(text);
        return Units(reinterpret_cast<const char16_t*>(string.utf16()), size_t(string.size()));
    }
    Units units;
    for (char c : text)
        units.push_back(uchar(c));
    return units;
}

inline bool isBlank(char16_t c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

inline bool isLineBreak(char16_t c)
{
    return c == '\r' || c == '\n';
}

inline bool hasBlankEnds(QByteArrayView text)
{
    return !text.isEmpty() && (isBlank(uchar(text.front())) || isBlank(uchar(text.back())));
}

// A value set in a document as it reads back, or nothing when the read rules would change it (a
// NUL ends it, blanks are trimmed, one outer pair of quotes goes): a check cannot tell then
// what is right.
inline std::optional<QByteArray> readBack(QByteArrayView value)
{
    QByteArray text = value.toByteArray();
    text.replace('\r', ' ').replace('\n', ' '); // a line break is written as a space
    const bool quoted = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                        text.back() == text.front();
    if (text.contains('\0') || hasBlankEnds(text) || quoted)
        return std::nullopt;
    return text;
}

inline std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only ASCII letters fold, as the profile functions compare names.
inline bool sameName(std::u16string_view a, std::u16string_view b)
{
    auto fold = [](char16_t c) { return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c; };
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// The line end a document adds: the file's first one, or `fallback` when it has none.
inline Units firstLineEnd(const Units& text, const Units& fallback)
{
    const size_t at = text.find_first_of(u"\r\n");
    if (at == Units::npos)
        return fallback;
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
        return u"\r\n";
    return Units(1, text[at]);
}

// One line: its content and its line end (empty for a last line without one).
struct Line
{
    std::u16string_view content;
    std::u16string_view end;
};

// The line starting at `from`: CRLF, LF and a lone CR each end a line.
inline Line lineAt(std::u16string_view text, size_t from)
{
    size_t end = text.find_first_of(u"\r\n", from);
    if (end == std::u16string_view::npos)
        return {text.substr(from), {}};
    const size_t eol = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    return {text.substr(from, end - from), text.substr(end, eol)};
}

// The name of a section header line, or nothing when the line is not one.
inline bool headerName(std::u16string_view content, std::u16string_view* name)
{
    const std::u16string_view text = trimmed(content);
    const size_t close = text.rfind(u']');
    if (text.empty() || text.front() != '[' || close == std::u16string_view::npos || close == 0)
        return false;
    *name = trimmed(text.substr(1, close - 1));
    return true;
}

} // namespace FuzzText
