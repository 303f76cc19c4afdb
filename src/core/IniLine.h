#pragma once

#include <QByteArrayView>

#include <cstdint>

// One line of an INI file's text, read at its start by the rules IniDocument describes: a
// header when its first non-blank is "[" and it holds a "]", else a key line split at its first
// "=", or blank. Offsets are into the whole text, so a line is read where it lies, without a
// copy.
struct IniLine
{
    enum class Kind : std::uint8_t { Blank, Header, Key, KeyOnly };

    qsizetype start = 0;
    qsizetype end = 0;  // of its content; its line end follows
    qsizetype next = 0; // the start of the following line
    qsizetype nameStart = 0;
    qsizetype nameLength = 0;
    qsizetype equals = -1; // the first "=" of a key line
    Kind kind = Kind::Blank;

    static bool isLineBreak(char c) { return c == '\r' || c == '\n'; }
    static IniLine at(QByteArrayView text, qsizetype start);
    // Where the line holding `pos` ends (its content, before the line end).
    static qsizetype endAt(QByteArrayView text, qsizetype pos);
    // The start of the line after the one whose content ends at `end`.
    static qsizetype after(QByteArrayView text, qsizetype end);
    // The name of the key line at `start`, read only up to its "=", so that a long value is
    // not walked for it.
    static QByteArrayView keyNameAt(QByteArrayView text, qsizetype start);

    QByteArrayView content(QByteArrayView text) const { return text.sliced(start, end - start); }
    QByteArrayView name(QByteArrayView text) const { return text.sliced(nameStart, nameLength); }
    // Everything after the "=" of a key line, untrimmed.
    QByteArrayView rawValue(QByteArrayView text) const
    {
        return text.sliced(equals + 1, end - equals - 1);
    }
};
