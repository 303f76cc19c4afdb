/*
 * AliasParams keeps ordered "NAME=value" lines and finds a line by the text before its first '=',
 * compared with NameRule::same.
 */
#include "AliasEngine.h"

#include "NameRule.h"

namespace {

// The line's name is what precedes its first '=', matched as the configuration file matches it.
qsizetype indexOfName(const QStringList& lines, const QString& name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line without '=' is treated as a name in full, so a line "PATH" matches the name PATH.
        if (NameRule::same(QStringView(lines[i].section(QLatin1Char('='), 0, 0)),
                           QStringView(name)))
            return i;
    }
    return -1;
}

} // namespace

void AliasParams::setValue(const QString& name, const QString& value)
{
    const qsizetype index = indexOfName(m_lines, name);
    if (value.isEmpty()) {
        // An empty value removes only the first matching line.
        if (index >= 0)
            m_lines.removeAt(index);
        return;
    }
    const QString line = name + QLatin1Char('=') + value;
    if (index >= 0)
        m_lines[index] = line;
    else
        m_lines.append(line);
}

QString AliasParams::value(const QString& name) const
{
    const qsizetype index = indexOfName(m_lines, name);
    if (index < 0)
        return QString();
    const QString& line = m_lines[index];
    // For a line without '=', indexOf gives -1, so mid(0) returns the whole line.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}
