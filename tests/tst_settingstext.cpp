/*
 * Each test function gets a fresh temporary folder in init, and m_path names a Register.ini in it
 * that may not exist yet. Files are prepared with writeAll and checked with contentOf.
 * SettingsFile's readText, writeText, readBool and writeBool are driven through real files. The
 * free functions parseProfileInteger and decodeBoolean are called directly on strings. Most tests
 * are data-driven: a _data function fills rows and the matching slot fetches them with QFETCH.
 */
#include "Errors.h"
#include "FileContent.h"
#include "SettingsFile.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <memory>

// The text that SettingsFile reads and writes: defaults as the profile functions give them,
// booleans read like profile integers and written as 1 and 0, and text the file's code page
// cannot hold.

class tst_SettingsText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void shouldReturnDefaultTextAsTheProfileFunctionsDo_data();
    void shouldReturnDefaultTextAsTheProfileFunctionsDo();
    void shouldRefuseTextTheCodePageCannotHold_data();
    void shouldRefuseTextTheCodePageCannotHold();
    void shouldDecodeBooleansLikeProfileIntegers_data();
    void shouldDecodeBooleansLikeProfileIntegers();
    void shouldWriteBooleansAsOneAndZero();
    void shouldReturnDefaultOnlyWhenKeyIsAbsent();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path; // Register.ini in it
};

void tst_SettingsText::init()
{
    // Recreated for each test function, so m_path starts out missing.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath(QStringLiteral("Register.ini"));
}

void tst_SettingsText::cleanup()
{
    m_dir.reset();
}

void tst_SettingsText::shouldReturnDefaultTextAsTheProfileFunctionsDo_data()
{
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "C"
                           << "C";
    QTest::newRow("trailing spaces removed") << "abc   "
                                             << "abc";
    QTest::newRow("leading spaces kept") << "  abc"
                                         << "  abc";
    // The first character is kept even when it is a space, so three spaces give one.
    QTest::newRow("the first character is never removed") << "   "
                                                          << " ";
    QTest::newRow("only spaces are removed, not tabs") << "abc \t"
                                                       << "abc \t";
    QTest::newRow("one outer pair of quotes removed") << "\"a b\""
                                                      << "a b";
    // Trailing spaces come off first and the quotes after, so 'a' followed by two spaces gives a.
    QTest::newRow("quotes removed after the spaces") << "'a'  "
                                                     << "a";
    QTest::newRow("a lone quote stays") << "\""
                                        << "\"";
    QTest::newRow("unmatched quotes stay") << "\"a'"
                                           << "\"a'";
    QTest::newRow("an empty pair gives empty text") << "\"\""
                                                    << "";
    // Of 3000 characters, the first 2047 are kept.
    QTest::newRow("cut at 2047 characters")
        << QString(3000, QLatin1Char('x')) << QString(2047, QLatin1Char('x'));
    // 2049 characters including the quotes: removing the quotes first leaves exactly 2047, so
    // nothing is cut; cutting first would have left the opening quote and 2046 x.
    QTest::newRow("quotes removed before the cut")
        << '"' + QString(2047, QLatin1Char('x')) + '"' << QString(2047, QLatin1Char('x'));
}

void tst_SettingsText::shouldReturnDefaultTextAsTheProfileFunctionsDo()
{
    QFETCH(QString, defaultText);
    QFETCH(QString, expected);

    // Absent in every way: no file, no section, no key, a key without "=".
    auto settings = SettingsFile::open(m_path);
    // No file exists yet, which is the first way of being absent.
    QCOMPARE(settings->readText(QStringLiteral("Database"), QStringLiteral("Server"), defaultText),
             expected);
    // One file covers the other three cases: the missing section Nowhere, Path existing only in
    // Database while Other is asked for, and a bare Server line in Database. Server=x in Other
    // must not leak into Database.
    QVERIFY(writeAll(m_path, "[Other]\r\nServer=x\r\n[Database]\r\nPath=x\r\nServer\r\n"));
    QCOMPARE(settings->readText(QStringLiteral("Nowhere"), QStringLiteral("Server"), defaultText),
             expected);
    QCOMPARE(settings->readText(QStringLiteral("Other"), QStringLiteral("Path"), defaultText),
             expected);
    QCOMPARE(settings->readText(QStringLiteral("Database"), QStringLiteral("Server"), defaultText),
             expected);
    settings.reset();
}

void tst_SettingsText::shouldRefuseTextTheCodePageCannotHold_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: written
    QTest::addColumn<QByteArray>("written");

    // With no byte-order mark and the byte \xe9, the refusals name Windows-1252 as the file's code
    // page.
    const QByteArray ansi("[Database]\r\nServer=caf\xe9\r\n");
    // Only the characters the code page lacks are listed: ó exists in Windows-1252, so only Ł and
    // ź are named.
    QTest::newRow("a letter outside Windows-1252")
        << ansi << QStringLiteral("\u0141\u00f3d\u017a")
        << QStringLiteral("The text \"\u0141\u00f3d\u017a\" cannot be written to @PATH@: "
                          "its code page, Windows-1252, has no \u0141 or \u017a")
        << ansi;
    // U+1F600 takes two 16-bit units in a QString, yet the message names it once, as one
    // character.
    QTest::newRow("a character beyond the 16-bit range")
        << ansi << QStringLiteral("shop \U0001F600")
        << QStringLiteral("The text \"shop \U0001F600\" cannot be written to @PATH@: "
                          "its code page, Windows-1252, has no \U0001F600")
        << ansi;
    QTest::newRow("a character without a glyph is named by its code")
        << ansi << QStringLiteral("a\u200bb")
        << QStringLiteral("The text \"a\u200bb\" cannot be written to @PATH@: "
                          "its code page, Windows-1252, has no U+200B")
        << ansi;
    QTest::newRow("the letters Windows-1252 holds are written")
        << ansi << QStringLiteral("\u00c9t\u00e9 \u20ac \u0081") << QString()
        << QByteArray("[Database]\r\nServer=\xc9t\xe9 \x80 \x81\r\n");
    // A file that starts with the UTF-8 byte-order mark keeps it, and the new value is written as
    // UTF-8.
    QTest::newRow("a UTF-8 file holds every letter")
        << QByteArray("\xef\xbb\xbf[Database]\r\nServer=x\r\n")
        << QStringLiteral("\u0141\u00f3d\u017a") << QString()
        << QByteArray("\xef\xbb\xbf[Database]\r\nServer=\xc5\x81\xc3\xb3\x64\xc5\xba\r\n");
}

void tst_SettingsText::shouldRefuseTextTheCodePageCannotHold()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QByteArray, written);

    QVERIFY(writeAll(m_path, original));
    auto settings = SettingsFile::open(m_path);
    QString outcome;
    try {
        settings->writeText(QStringLiteral("Database"), QStringLiteral("Server"), typed);
    } catch (const CalvexError& e) {
        outcome = e.message();
    }
    settings.reset();
    // @PATH@ stands for the temporary path, known only at run time; an empty refusal matches an
    // outcome where nothing was thrown.
    QCOMPARE(outcome, QString(refusal).replace(QLatin1String("@PATH@"), m_path));
    // A refused write leaves the original bytes exactly as they were.
    QCOMPARE(contentOf(m_path), written);
}

void tst_SettingsText::shouldDecodeBooleansLikeProfileIntegers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QVariant>("integer"); // null: not an integer
    QTest::addColumn<bool>("whenDefaultFalse");
    QTest::addColumn<bool>("whenDefaultTrue");

    const QVariant none;
    // Every row built through this helper has the key present; only the absent row is added
    // separately.
    auto row = [](const char* name, const QString& stored, const QVariant& integer, bool ifFalse,
                  bool ifTrue) {
        QTest::newRow(name) << stored << true << integer << ifFalse << ifTrue;
    };
    row("1", "1", 1, true, true);
    row("0", "0", 0, false, false);
    row("2", "2", 2, true, true);
    // Hex takes a 0x, 0X, $, x or X prefix.
    row("0x10", "0x10", 16, true, true);
    row("leading blanks", "  1", 1, true, true);
    row("plus sign", "+1", 1, true, true);
    // Any non-zero integer, negative ones included, decodes as true.
    row("minus sign", "-1", -1, true, true);
    row("minus zero", "-0", 0, false, false);
    row("dollar hex", "$1F", 31, true, true);
    row("signed dollar hex", "-$10", -16, true, true);
    row("x hex zero", "x0", 0, false, false);
    row("X hex", "X1", 1, true, true);
    row("0X hex zero", "0X0", 0, false, false);
    // Text that is not an integer gives the default, which is why the two default columns differ
    // in these rows.
    row("word", "yes", none, false, true);
    row("empty", "", none, false, true);
    row("trailing junk", "1a", none, false, true);
    row("hex prefix alone", "0x", none, false, true);
    row("dollar alone", "$", none, false, true);
    row("sign alone", "-", none, false, true);
    // Leading blanks are accepted, trailing ones are not.
    row("trailing blank", "1 ", none, false, true);
    row("blank after sign", "- 1", none, false, true);
    row("beyond 64 bits", "99999999999999999999", none, false, true);
    // Decimal values must fit in a signed 32-bit integer: 2147483647 is taken, while 2147483648
    // and anything larger are refused.
    row("beyond 32 bits", "4294967296", none, false, true);
    row("largest 32-bit", "2147483647", 2147483647, true, true);
    row("one past the largest", "2147483648", none, false, true);
    row("smallest 32-bit", "-2147483648", qint64(-2147483648LL), true, true);
    // Eight hex digits are taken as 32 bits, so $FFFFFFFF becomes -1; $100000000 has nine digits
    // and is refused.
    row("eight hex digits", "$FFFFFFFF", -1, true, true);
    row("nine hex digits", "$100000000", none, false, true);
    QTest::newRow("absent") << QString() << false << none << false << true;
}

void tst_SettingsText::shouldDecodeBooleansLikeProfileIntegers()
{
    QFETCH(QString, stored);
    QFETCH(bool, present);
    QFETCH(QVariant, integer);
    QFETCH(bool, whenDefaultFalse);
    QFETCH(bool, whenDefaultTrue);

    // The absent row passes nullopt, which decodeBoolean must resolve to the default.
    const std::optional<QString> value = present ? std::optional(stored) : std::nullopt;
    if (present) {
        const auto parsed = parseProfileInteger(stored);
        // The row's integer is converted to qint64 before the comparison, so the int literals in
        // the rows compare equal to the parsed value.
        QCOMPARE(parsed ? QVariant(*parsed) : QVariant(),
                 integer.isNull() ? integer : QVariant(integer.toLongLong()));
    }
    QCOMPARE(decodeBoolean(value, false), whenDefaultFalse);
    QCOMPARE(decodeBoolean(value, true), whenDefaultTrue);
}

void tst_SettingsText::shouldWriteBooleansAsOneAndZero()
{
    auto settings = SettingsFile::open(m_path);
    // The file does not exist before these writes; the first one creates it with the Flags
    // section.
    settings->writeBool(QStringLiteral("Flags"), QStringLiteral("On"), true);
    settings->writeBool(QStringLiteral("Flags"), QStringLiteral("Off"), false);

    // Both keys land under one section in write order, with CRLF line ends.
    QCOMPARE(contentOf(m_path), QByteArray("[Flags]\r\nOn=1\r\nOff=0\r\n"));
    QCOMPARE(settings->readBool(QStringLiteral("Flags"), QStringLiteral("On"), false), true);
    QCOMPARE(settings->readBool(QStringLiteral("Flags"), QStringLiteral("Off"), true), false);
    QCOMPARE(settings->readBool(QStringLiteral("Flags"), QStringLiteral("Missing"), true), true);
    settings.reset();
}

void tst_SettingsText::shouldReturnDefaultOnlyWhenKeyIsAbsent()
{
    // Server is present with an empty value, which is not the same as absent.
    QVERIFY(writeAll(m_path, "[Database]\r\nServer=\r\n"));
    auto settings = SettingsFile::open(m_path);

    // An empty stored value comes back empty and is not replaced by the default.
    QCOMPARE(settings->readText(QStringLiteral("Database"), QStringLiteral("Server"),
                                QStringLiteral("fallback")),
             QString(""));
    QCOMPARE(settings->readText(QStringLiteral("Database"), QStringLiteral("Path"),
                                QStringLiteral("fallback")),
             QStringLiteral("fallback"));
    settings.reset();
}

QTEST_GUILESS_MAIN(tst_SettingsText)
#include "tst_settingstext.moc"
