/*
 * Wraps a profile file so reads can be overridden by preset answers and each section and key
 * touched can be recorded, and decodes stored integers and booleans. Every read goes through
 * answer, which records the name and returns a matching answer before the file is consulted;
 * writes record the name too and turn a failed or unencodable write into a CalvexError.
 * parseProfileInteger and decodeBoolean are free functions that readBool and other callers use for
 * numbers and flags.
 */
#include "SettingsFile.h"

#include "Errors.h"
#include "NameRule.h"

SettingsFile::SettingsFile(const QString& path) : m_file(path) {}

std::unique_ptr<SettingsFile> SettingsFile::open(const QString& path)
{
    return std::unique_ptr<SettingsFile>(new SettingsFile(path));
}

// Only while recording, keeps the first spelling of each name; names that NameRule trims and folds
// to the same text count once, so m_used lists each pair once in first-use order.
void SettingsFile::use(const QString& section, const QString& key) const
{
    if (!m_recording)
        return;
    QString name = NameRule::trimmed(QStringView(section)).toString() + QLatin1Char('\n') +
                   NameRule::trimmed(QStringView(key)).toString();
    for (QChar& c : name)
        c = NameRule::folded(c);
    if (!m_usedNames.contains(name)) {
        m_usedNames.insert(name);
        m_used.append({section, key});
    }
}

std::optional<QString> SettingsFile::answer(const QString& section, const QString& key) const
{
    use(section, key);
    // The first matching answer wins, so a later answer for the same name is never returned.
    for (const Answer& a : m_answers)
        if (NameRule::same(QStringView(a.section), QStringView(section)) &&
            NameRule::same(QStringView(a.key), QStringView(key)))
            return a.value;
    return std::nullopt;
}

QString SettingsFile::readText(const QString& section, const QString& key,
                               const QString& defaultValue) const
{
    if (const auto given = answer(section, key))
        return *given;
    // Without an answer the file is read with the caller's default.
    return m_file.read(section, key, defaultValue);
}

void SettingsFile::writeText(const QString& section, const QString& key, const QString& value)
{
    use(section, key);
    QString reason;
    // Unchanged counts as success, so writing an equal value never throws.
    switch (m_file.writeValue(section, key, value, &reason)) {
    case ProfileFile::WriteResult::Written:
    case ProfileFile::WriteResult::Unchanged:
        return;
    case ProfileFile::WriteResult::Unencodable:
        // Never replaced silently: the suite would read another text than the one typed.
        throw CalvexError(QStringLiteral("The text \"%1\" cannot be written to %2: %3")
                              .arg(value, m_file.path(), reason));
    // Falls through to the generic error below, as does any result not listed.
    case ProfileFile::WriteResult::Failed:
        break;
    }
    throw CalvexError(QStringLiteral("Unable to write to ") + m_file.path());
}

bool SettingsFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    if (const auto given = answer(section, key))
        return decodeBoolean(given, defaultValue);
    return decodeBoolean(m_file.read(section, key), defaultValue);
}

void SettingsFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeText(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Accepts leading spaces, one sign, an optional hexadecimal prefix 0x, $ or x in either case, then
// only digits of that base; trailing spaces or any other character give nothing. So " -12" gives
// -12, "0x" alone gives nothing.
std::optional<qint64> parseProfileInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    const QStringView rest = QStringView(text).sliced(i);
    if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        i += 2;
    } else if (rest.startsWith(QLatin1Char('$')) ||
               rest.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
        base = 16;
        i += 1;
    }
    const QStringView digits = QStringView(text).sliced(i);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        const bool ok = base == 10 ? c.isDigit() && c.unicode() < 128
                                   : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!ok)
            return std::nullopt;
    }
    // The suite's programs read 32-bit integers: a larger number is no integer to them; eight
    // hexadecimal digits give the 32-bit pattern, so "$FFFFFFFF" is -1.
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok, base);
    // Decimal allows -2147483648 but not 2147483648; hexadecimal allows up to 0xFFFFFFFF.
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    if (!ok || magnitude > limit)
        return std::nullopt;
    // The sign is applied after the 32-bit wrap, so "-$FFFFFFFF" gives 1.
    const qint64 value = base == 16 ? qint64(qint32(quint32(magnitude))) : magnitude;
    return negative ? -value : value;
}

// Absent text, or text parseProfileInteger rejects, gives defaultValue; "yes" keeps the default
// while "2" is true.
bool decodeBoolean(const std::optional<QString>& stored, bool defaultValue)
{
    if (!stored)
        return defaultValue;
    const auto number = parseProfileInteger(*stored);
    return number ? *number != 0 : defaultValue;
}
