#pragma once

#include <QByteArray>
#include <QString>

// Overwrites the characters of `text` where they lie, up to the end of its buffer, so that every
// implicitly shared copy sees them overwritten too (the line edit a password was typed into,
// the dialog's copy of it). Static text (a literal) is read-only and left alone.
void wipe(QString& text);
void wipe(QByteArray& bytes);
void wipe(char* bytes, qsizetype count);

// A password in memory: its characters are overwritten before its memory is released. It never
// shares its buffer implicitly; a copy is made on purpose (copy()), and a move hands it on.
//
// What cannot be reached: the copies Qt made on the way in (each key event's text, the undo
// steps and former buffers of the line edit it was typed into), the client library's own copies
// and anything the system swapped out. Those are released without being overwritten.
class SecretText
{
public:
    SecretText() = default;
    // Takes the characters of `text` into a buffer of its own and overwrites them in `text`.
    static SecretText takeFrom(QString& text);

    SecretText(SecretText&& other) noexcept : m_text(std::move(other.m_text)) {}
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { clear(); }

    SecretText copy() const;
    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }
    // Overwrites the characters and releases them.
    void clear();

private:
    QString m_text;
};
