#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>

// How Register.ini and DbAliases.cfg name their sections, keys and parameters, as the profile
// functions read them: a name is trimmed of blanks (space, TAB, VT, FF, and no other white
// space) and matched with A-Z folded, every other character exactly. The document, its name
// index, the alias engine and the alias parameter list all use this one rule: any other would
// let one of them find a name that the others do not.
namespace NameRule {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

inline bool isBlank(QChar c)
{
    return c.unicode() < 0x80 && isBlank(char(c.unicode()));
}

template <typename View> View trimmedView(View text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

inline QByteArrayView trimmed(QByteArrayView text)
{
    return trimmedView(text);
}

inline QStringView trimmed(QStringView text)
{
    return trimmedView(text);
}

inline char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

inline QChar folded(QChar c)
{
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + ('a' - 'A')) : c;
}

// Whether two names, already trimmed, are the same name.
template <typename View> bool sameTrimmed(View a, View b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (folded(a[i]) != folded(b[i]))
            return false;
    }
    return true;
}

inline bool same(QByteArrayView a, QByteArrayView b)
{
    return sameTrimmed(trimmed(a), trimmed(b));
}

inline bool same(QStringView a, QStringView b)
{
    return sameTrimmed(trimmed(a), trimmed(b));
}

// A hash of a trimmed name under which every spelling of the same name falls.
inline std::uint64_t hash(QByteArrayView name, std::uint64_t seed)
{
    std::uint64_t value = 14695981039346656037ULL ^ seed;
    for (char c : name) {
        value ^= uchar(folded(c));
        value *= 1099511628211ULL;
    }
    return value ^ (value >> 29);
}

} // namespace NameRule
