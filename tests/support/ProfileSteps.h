#pragma once

#include "FileContent.h"
#include "IniDocument.h"
#include "ProfileFile.h"
#include "TestFiles.h"

#include <QList>
#include <QMetaType>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Calls on a profile file and the bytes on disk around them, for table-driven tests of the
// private-profile rules; and an alias configuration as another program leaves it, for tests of
// the INI document itself.

// One call on the file: a read and the value it must return (nothing = absent), a write, or a
// copy (a read whose text is written back under another key).
struct Step
{
    enum Kind { Read, Write, Copy } kind = Read;
    QString section;
    QString key;
    std::optional<QString> value; // Copy: the key written
};
using Steps = QList<Step>;
Q_DECLARE_METATYPE(Steps)

inline Step reads(const QString& section, const QString& key, const QString& expected)
{
    return {Step::Read, section, key, expected};
}

inline Step readsNothing(const QString& section, const QString& key)
{
    return {Step::Read, section, key, std::nullopt};
}

inline Step writes(const QString& section, const QString& key, const QString& value)
{
    return {Step::Write, section, key, value};
}

inline Step copies(const QString& section, const QString& from, const QString& to)
{
    return {Step::Copy, section, from, to};
}

// Quoted, so that an empty value and an absent one read differently in a failure message.
inline QString shown(const std::optional<QString>& value)
{
    return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("(absent)");
}

// UTF-16LE bytes with their byte-order mark; `units` are the code units in file order.
inline QByteArray utf16le(const QList<char16_t>& units)
{
    QByteArray bytes("\xff\xfe");
    for (char16_t unit : units)
        bytes.append(char(unit & 0xff)).append(char(unit >> 8));
    return bytes;
}

inline QByteArray utf16le(const QString& text)
{
    QList<char16_t> units;
    for (QChar c : text)
        units.append(c.unicode());
    return utf16le(units);
}

// Every byte from `from` to `to`, both included.
inline QByteArray byteRange(int from, int to)
{
    QByteArray bytes;
    for (int b = from; b <= to; ++b)
        bytes.append(char(b));
    return bytes;
}

// The columns of a table of steps: the bytes before, the steps, the bytes after.
inline void addStepColumns()
{
    QTest::addColumn<QByteArray>("before"); // null: the file does not exist yet
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QByteArray>("after");
}

// The bytes of a file of the test data's ini folder, as editors and the suite leave them.
inline QByteArray iniData(const QString& name)
{
    return contentOf(testDataPath(QStringLiteral("ini/") + name));
}

// Runs the steps on a file holding `before` (nothing: no file) and compares the file's bytes.
inline void runSteps(const QByteArray& before, const Steps& steps, const QByteArray& after)
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Register.ini"));
    if (!before.isNull())
        QVERIFY(writeAll(path, before));

    ProfileFile file(path);
    for (const Step& step : steps) {
        QString error;
        switch (step.kind) {
        case Step::Write:
            QVERIFY2(file.write(step.section, step.key, *step.value, &error), qPrintable(error));
            break;
        case Step::Read:
            QCOMPARE(shown(file.read(step.section, step.key)), shown(step.value));
            break;
        case Step::Copy: {
            const auto text = file.read(step.section, step.key);
            QVERIFY(text);
            QVERIFY2(file.write(step.section, *step.value, *text, &error), qPrintable(error));
            break;
        }
        }
    }
    QCOMPARE(readAll(path, "(absent)"), after);
}

// An alias configuration as another program leaves it: comments, TYPE not first, a key
// without "=", a duplicate key and a duplicate section.
const QByteArray Aliases("; aliases of the suite\r\n"
                         "[POSSYS]\r\n"
                         "SERVER NAME=/opt/pos/Db/POSSYS.FDB\r\n"
                         "; the driver\r\n"
                         "TYPE=INTRBASE\r\n"
                         "USER NAME = \"SYSDBA\" \r\n"
                         "LANGDRIVER\r\n"
                         "type=OTHER\r\n"
                         "\r\n"
                         "[POSAPP]\r\n"
                         "TYPE=INTRBASE\r\n"
                         "[possys]\r\n"
                         "TYPE=SECOND\r\n");

// Each entry as "key=value (raw)", " | " between them.
inline QString shown(const QList<IniDocument::Entry>& entries)
{
    QStringList lines;
    for (const IniDocument::Entry& e : entries)
        lines << QString::fromLatin1(e.key + (e.value ? "=" + *e.value : QByteArray()) + " (" +
                                     e.raw + ")");
    return lines.join(QLatin1String(" | "));
}
