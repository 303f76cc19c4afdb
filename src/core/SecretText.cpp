#include "SecretText.h"

namespace {

// Volatile stores, so that the compiler keeps them although the memory is released next.
template <typename Char> void overwrite(const Char* begin, qsizetype count)
{
    auto* p = reinterpret_cast<volatile Char*>(const_cast<Char*>(begin));
    for (qsizetype i = 0; i < count; ++i)
        p[i] = Char(0);
}

} // namespace

void wipe(QString& text)
{
    // data_ptr() and constData() leave a shared buffer shared: the point is to reach every copy.
    const QString::DataPointer& data = text.data_ptr();
    if (data.isMutable())
        overwrite(reinterpret_cast<const char16_t*>(text.constData()),
                  text.size() + data.freeSpaceAtEnd());
}

void wipe(QByteArray& bytes)
{
    const QByteArray::DataPointer& data = bytes.data_ptr();
    if (data.isMutable())
        overwrite(bytes.constData(), bytes.size() + data.freeSpaceAtEnd());
}

void wipe(char* bytes, qsizetype count)
{
    overwrite(bytes, count);
}

SecretText SecretText::takeFrom(QString& text)
{
    SecretText secret;
    if (!text.isEmpty())
        secret.m_text = QString(text.constData(), text.size());
    wipe(text);
    return secret;
}

SecretText& SecretText::operator=(SecretText&& other) noexcept
{
    if (this != &other) {
        clear();
        m_text = std::move(other.m_text);
    }
    return *this;
}

SecretText SecretText::copy() const
{
    SecretText secret;
    if (!m_text.isEmpty())
        secret.m_text = QString(m_text.constData(), m_text.size());
    return secret;
}

void SecretText::clear()
{
    wipe(m_text);
    m_text = QString();
}
