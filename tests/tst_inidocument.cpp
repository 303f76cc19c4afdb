/*
 * Runs the private-profile rules against fixture files in the ini folder of the test data. Each
 * row names an input file, a list of read and write steps, and the file whose exact bytes must
 * result; an empty input name means the file does not exist yet. Rows cover case-blind and trimmed
 * names, quote dropping, absent versus empty values, the 2047-character read limit, where new keys
 * and sections go, line ends, duplicates, and golden files in several encodings. A last test
 * checks that sections() and keys() list names in their first spelling, and that an absent section
 * has no keys.
 */
#include "FileContent.h"
#include "IniDocument.h"
#include "ProfileSteps.h"
#include "TestFiles.h"

#include <QTest>

// The private-profile rules on files as editors and the suite leave them: the bytes on disk,
// the calls made on them, and the exact bytes on disk afterwards.

namespace {

// Resolves names relative to the ini folder of the test data through testDataPath.
QString fixture(const QString& name)
{
    return testDataPath(QStringLiteral("ini/") + name);
}

// Gives count characters of repeating 0 to 9: digits(12) repeats the ten digits 12/10 + 1 = 2
// times (20 characters) and keeps "012345678901".
QString digits(int count)
{
    return QStringLiteral("0123456789").repeated(count / 10 + 1).left(count);
}

} // namespace

class tst_IniDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldFollowProfileRulesAndKeepEveryOtherByte_data();
    void shouldFollowProfileRulesAndKeepEveryOtherByte();
    void shouldListFirstOccurrenceOfNames();
};

void tst_IniDocument::shouldFollowProfileRulesAndKeepEveryOtherByte_data()
{
    QTest::addColumn<QString>("input"); // empty: the file does not exist yet
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("expected");

    // Names are read in other case, padded and with a tab. The written value reads back with each
    // line break as one space per character, "a\r\nb\n[Evil]\nx=y" giving "a  b [Evil] x=y", and
    // no Evil section appears.
    QTest::newRow("names trimmed and matched without case; comments and spacing kept")
        << "names.ini"
        << Steps{reads("DATABASE", "POS_PATH", "/opt/pos/Db/POSSYS.FDB"),
                 reads(" database ", "\tPos_Path ", "/opt/pos/Db/POSSYS.FDB"),
                 reads("paths", "report", "/opt/pos/Report"),
                 readsNothing("Database", "this line has no equals sign"),
                 writes("database", "POS_PATH", "/srv/pos/Db/POSSYS.FDB"),
                 writes("PATHS", "REPORT", "/srv/pos/Report"),
                 // A line break in a value must not smuggle lines into the file.
                 writes("Database", "server", "a\r\nb\n[Evil]\nx=y"),
                 reads("Database", "pos_path", "/srv/pos/Db/POSSYS.FDB"),
                 reads("Database", "Server", "a  b [Evil] x=y"), readsNothing("Evil", "x")}
        << "names.expected.ini";

    // The expected file is the input itself, so reads must leave the bytes untouched. Only a pair
    // of the same quote is dropped, so Unmatched, Mixed and Lone keep theirs, and Padded keeps the
    // blanks inside its quotes.
    QTest::newRow("a matching pair of quotes is dropped, anything else kept")
        << "quotes.ini"
        << Steps{reads("Quotes", "Double", "/opt/pos/Db"),
                 reads("Quotes", "Single", "x"),
                 reads("Quotes", "Unmatched", "\"x"),
                 reads("Quotes", "Mixed", "'x\""),
                 reads("Quotes", "Lone", "\""),
                 reads("Quotes", "EmptyPair", ""),
                 reads("Quotes", "Inner", "a \"b\" c"),
                 reads("Quotes", "Padded", " spaced ")}
        << "quotes.ini";

    // Empty and Blank read as empty strings, while a line without "=" and a missing key read
    // nothing; Empty Section reads nothing until a write adds First to it.
    QTest::newRow("absent differs from empty")
        << "absent_empty.ini"
        << Steps{reads("Values", "Empty", ""),           reads("Values", "Blank", ""),
                 readsNothing("Values", "NoEquals"),     readsNothing("Values", "Missing"),
                 readsNothing("Empty Section", "Empty"), readsNothing("Nowhere", "Empty"),
                 writes("Values", "Empty", "filled"),    writes("Empty Section", "First", "1"),
                 reads("Values", "Empty", "filled"),     reads("Empty Section", "First", "1")}
        << "absent_empty.expected.ini";

    // Every long value reads as its first 2047 digits; Quoted loses its quotes before the cut, so
    // no quote takes one of the 2047 places. After the write to Huge, After must still read end.
    QTest::newRow("at most 2047 characters are returned, quotes dropped first")
        << "long_values.ini"
        << Steps{reads("Long", "Exact", digits(2047)),  reads("Long", "Over", digits(2047)),
                 reads("Long", "Quoted", digits(2047)), reads("Long", "Huge", digits(2047)),
                 writes("Long", "Huge", "short"),       reads("Long", "After", "end")}
        << "long_values.expected.ini";

    // Counted in characters: a cut in bytes would split a letter of a UTF-8 text.
    QTest::newRow("at most 2047 characters are returned")
        << "long_letters.ini"
        << Steps{reads("Long", "Wide", QString(2047, QChar(0xe9))), reads("Long", "After", "end")}
        << "long_letters.ini";

    // This row and those down to the missing-file row match rows in tst_ini_writing.cpp, but here
    // the bytes come from fixture files by name.
    QTest::newRow("new key at the end of its section, new section at the end of the file")
        << "placement.ini" << Steps{writes("Database", "Protocol", "TCP"),
                                    writes("Paths", "Backup", "/opt/pos/Backup"),
                                    writes("Report", "Kind", "Daily"),
                                    writes("Report", "Copies", "2"),
                                    reads("database", "protocol", "TCP"),
                                    reads("report", "copies", "2")}
        << "placement.expected.ini";

    QTest::newRow("a last line without a line break gets one before anything is added")
        << "no_final_newline.ini"
        << Steps{reads("Database", "Server", "Local"), writes("Database", "Server", "Remote"),
                 writes("Database", "Path", "/opt/pos"), writes("Other", "Key", "value")}
        << "no_final_newline.expected.ini";

    QTest::newRow("a last line without a line break gets one before a new section")
        << "no_final_newline.ini" << Steps{writes("Other", "Key", "value")}
        << "no_final_newline.new_section.expected.ini";

    // Reads take the first matching section and key, SERVER giving First; the write replaces that
    // value, and Only, absent at first, reads back after it is written.
    QTest::newRow("first matching section and key win, the first is replaced")
        << "duplicates.ini"
        << Steps{reads("database", "SERVER", "First"),    readsNothing("Database", "Only"),
                 writes("DataBase", "SERVER", "Changed"), writes("Database", "Only", "Added"),
                 reads("Database", "Server", "Changed"),  reads("Database", "Only", "Added")}
        << "duplicates.expected.ini";

    QTest::newRow("a file with LF line ends keeps them")
        << "lf_only.ini"
        << Steps{writes("Database", "Server", "Remote"), writes("Database", "Path", "/opt/pos"),
                 writes("New", "Key", "value"), reads("Database", "Server", "Remote")}
        << "lf_only.expected.ini";

    // An empty input name gives empty bytes; the expected file holds the CRLF text that the two
    // writes create.
    QTest::newRow("a missing file is created by the first write, with CRLF")
        << ""
        << Steps{readsNothing("Database", "Pos_Path"), writes("Database", "Pos_Path", "/opt/pos"),
                 writes("database", "Server", "Local"), reads("DATABASE", "pos_path", "/opt/pos")}
        << "created.expected.ini";

    // Files as editors produce them: read, one write, then the exact bytes.
    QTest::newRow("golden: Windows-1252 text")
        << "golden/cp1252.ini"
        << Steps{reads("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9")),
                 reads("DATABASE", "POS_PATH", QStringLiteral("C:\\Caf\u00e9\\\u20ac\u0081")),
                 reads("REPORT", "PATH", QStringLiteral("\u00c0 la carte")),
                 writes("DATABASE", "SERVER_NAME", QStringLiteral("Cr\u00e8me")),
                 reads("DATABASE", "SERVER_NAME", QStringLiteral("Cr\u00e8me"))}
        << "golden/cp1252.expected.ini";
    QTest::newRow("golden: UTF-8 with byte-order mark")
        << "golden/utf8_bom.ini"
        << Steps{reads("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9")),
                 reads("DATABASE", "DEFAULT", "C"),
                 reads("REPORT", "PATH", QStringLiteral("/\u0141\u00f3d\u017a")),
                 writes("DATABASE", "SERVER_NAME", QStringLiteral("\u0141\u00f3d\u017a"))}
        << "golden/utf8_bom.expected.ini";
    // The REPORT path holds a character outside the basic plane, which UTF-16 stores as a
    // surrogate pair.
    QTest::newRow("golden: UTF-16LE with byte-order mark")
        << "golden/utf16le_bom.ini"
        << Steps{reads("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9")),
                 reads("DATABASE", "DEFAULT", "C"),
                 reads("REPORT", "PATH", QStringLiteral("/\u0141\u00f3d\u017a \U0001F600")),
                 writes("DATABASE", "POS_PATH", "/opt/pos/Db")}
        << "golden/utf16le_bom.expected.ini";
    QTest::newRow("golden: lone CR line ends")
        << "golden/cr_only.ini"
        << Steps{reads("DATABASE", "DEFAULT", "C"), reads("DATABASE", "POS_PATH", "/opt/pos/Db"),
                 reads("REPORT", "PATH", "/opt/pos/Report"),
                 writes("REPORT", "LOG", "/opt/pos/Log")}
        << "golden/cr_only.expected.ini";
    // This file ends without a line end, so the write of LOG_EXT to REPORT must match the expected
    // file byte for byte.
    QTest::newRow("golden: mixed line ends, no final line end")
        << "golden/mixed.ini"
        << Steps{reads("DATABASE", "DEFAULT", "C"), reads("DATABASE", "POS_PATH", "/opt/pos/Db"),
                 reads("REPORT", "PATH", "/opt/pos/Report"), reads("REPORT", "LOG", "/opt/pos/Log"),
                 writes("REPORT", "LOG_EXT", "000")}
        << "golden/mixed.expected.ini";
}

void tst_IniDocument::shouldFollowProfileRulesAndKeepEveryOtherByte()
{
    QFETCH(QString, input);
    QFETCH(Steps, steps);
    QFETCH(QString, expected);

    // An empty input name gives empty bytes instead of a file read; the expected file is always
    // loaded from disk.
    runSteps(input.isEmpty() ? QByteArray() : contentOf(fixture(input)), steps,
             contentOf(fixture(expected)));
}

void tst_IniDocument::shouldListFirstOccurrenceOfNames()
{
    // Parses the file the duplicates row ends with; DATABASE finds the keys of "Database", listed
    // in their written spelling.
    const IniDocument document =
        IniDocument::fromBytes(contentOf(fixture(QStringLiteral("duplicates.expected.ini"))));

    QCOMPARE(document.sections(), (QList<QByteArray>{"Database", "Paths"}));
    QCOMPARE(document.keys("DATABASE"), (QList<QByteArray>{"Server", "Only"}));
    // An absent section gives an empty key list.
    QVERIFY(document.keys("Nowhere").isEmpty());
}

QTEST_GUILESS_MAIN(tst_IniDocument)
#include "tst_inidocument.moc"
