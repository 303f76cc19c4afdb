/*
 * Tests how the document reads and writes text under the private-profile rules. It covers which
 * bytes end a line, how section headers and key lines are parsed, how names are matched, and how
 * values are trimmed, unquoted and cut to length. Most tests are table-driven: each row gives
 * starting bytes, a list of read and write steps, and the exact bytes expected afterwards, handed
 * to runSteps, so every byte a write does not touch must come back as it was. The last three tests
 * call IniDocument directly to list sections, keys and entries, to append sections, and to check
 * lookups among thousands of sections.
 */
#include "IniDocument.h"
#include "ProfileSteps.h"

#include <QTest>

namespace {

QString digits(int count)
{
    // Repeats the ten digits often enough and cuts to count characters. For example, digits(13)
    // repeats twice for 20 characters and keeps "0123456789012"; digits(0) gives an empty string.
    return QStringLiteral("0123456789").repeated(count / 10 + 1).left(count);
}

} // namespace

// How the private-profile rules read a file, through ProfileFile and the INI document: line
// ends, section headers, key lines, names and values, and finding them among thousands; each
// read on the bytes on disk, with the bytes on disk afterwards where a write follows.
class tst_IniReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldEndLinesAtCrLfLfAndLoneCr_data();
    void shouldEndLinesAtCrLfLfAndLoneCr();
    void shouldTakeSectionNameUpToTheLastBracket_data();
    void shouldTakeSectionNameUpToTheLastBracket();
    void shouldTreatLineWithoutEqualsAsKeyWithoutValue_data();
    void shouldTreatLineWithoutEqualsAsKeyWithoutValue();
    void shouldMatchNamesAsciiCaseInsensitivelyFirstWins_data();
    void shouldMatchNamesAsciiCaseInsensitivelyFirstWins();
    void shouldReadValuesLikeTheProfileFunctions_data();
    void shouldReadValuesLikeTheProfileFunctions();
    void shouldFollowProfileRulesAndKeepEveryOtherByte_data();
    void shouldFollowProfileRulesAndKeepEveryOtherByte();
    void shouldListFirstOccurrenceOfNames();
    void shouldListSectionsAndEntriesInFileOrder();
    void shouldFindEveryOneOfThousandsOfSections();
};

void tst_IniReading::shouldEndLinesAtCrLfLfAndLoneCr_data()
{
    addStepColumns();

    // With only CR in the file, the replaced B keeps its CR and the new C=4 line is ended with CR.
    QTest::newRow("CR only") << QByteArray("[S]\rA=1\rB=2\r")
                             << Steps{reads("S", "A", "1"), reads("S", "B", "2"),
                                      writes("S", "B", "3"), writes("S", "C", "4")}
                             << QByteArray("[S]\rA=1\rB=3\rC=4\r");
    // The last line A=2 has no line end. Appending B therefore first adds a CR, the file's first
    // line end, then B=3 with another CR.
    QTest::newRow("a lone CR ends the value and opens the next section")
        << QByteArray("[S]\rA=1\r[T]\rA=2")
        << Steps{reads("S", "A", "1"), reads("T", "A", "2"), writes("T", "B", "3")}
        << QByteArray("[S]\rA=1\r[T]\rA=2\rB=3\r");
    // Split only at CRLF, this would be one line; the document also ends lines at each lone CR.
    // Only the B line changes, and the lines before and after it in that CRLF run stay intact.
    QTest::newRow("replacing a value keeps the lines that share its CRLF line")
        << QByteArray("[S]\r\nA=1\rB=2\rC=3\r\n")
        << Steps{writes("S", "B", "9"), reads("S", "A", "1"), reads("S", "C", "3")}
        << QByteArray("[S]\r\nA=1\rB=9\rC=3\r\n");
    // The first line end is the LF after the header, so D=4 gets LF. C=3 had no line end, so an LF
    // is added after it first, while A keeps its CRLF when replaced.
    QTest::newRow("mixed, a new line takes the first line end of the file")
        << QByteArray("[S]\nA=1\r\nB=2\rC=3")
        << Steps{reads("S", "C", "3"), writes("S", "A", "x"), writes("S", "D", "4")}
        << QByteArray("[S]\nA=x\r\nB=2\rC=3\nD=4\n");
    // The header ends at the lone CR, and an empty line follows ended by CRLF. The A line ends at
    // its own lone CR, so B=2 goes right after it, before the final empty line.
    QTest::newRow("CR CR LF is a lone CR and a CRLF")
        << QByteArray("[S]\r\r\nA=1\r\r\n") << Steps{reads("S", "A", "1"), writes("S", "B", "2")}
        << QByteArray("[S]\r\r\nA=1\rB=2\r\r\n");
    // An LF followed by a CR is not a pair: each ends its own line, and the CR lines are empty.
    // Replacing A leaves both kept.
    QTest::newRow("LF CR is two line ends")
        << QByteArray("[S]\n\rA=1\n\r") << Steps{reads("S", "A", "1"), writes("S", "A", "2")}
        << QByteArray("[S]\n\rA=2\n\r");
    // Each new key goes after the last line of its own section and before the next header, not at
    // the end of the file.
    QTest::newRow("a write lands in the section the CR opened")
        << QByteArray("[DATABASE]\rSERVER=A\r[REPORT]\rPATH=/r\r")
        << Steps{writes("REPORT", "LOG", "/l"), writes("DATABASE", "DEFAULT", "C")}
        << QByteArray("[DATABASE]\rSERVER=A\rDEFAULT=C\r[REPORT]\rPATH=/r\rLOG=/l\r");
}

void tst_IniReading::shouldEndLinesAtCrLfLfAndLoneCr()
{
    QFETCH(QByteArray, before);
    QFETCH(Steps, steps);
    QFETCH(QByteArray, after);
    runSteps(before, steps, after);
}

void tst_IniReading::shouldTakeSectionNameUpToTheLastBracket_data()
{
    addStepColumns();

    // Without a closing bracket the line is a key line in the nameless section, so DATABASE does
    // not exist. The write creates a new section at the end and leaves the old lines untouched.
    QTest::newRow("a [ line without ] is an ordinary key line")
        << QByteArray("[DATABASE\r\nPOS_PATH=/x\r\n")
        << Steps{readsNothing("DATABASE", "POS_PATH"), writes("DATABASE", "POS_PATH", "/y"),
                 reads("DATABASE", "POS_PATH", "/y")}
        << QByteArray("[DATABASE\r\nPOS_PATH=/x\r\n[DATABASE]\r\nPOS_PATH=/y\r\n");
    // The name runs to the last closing bracket, so the section is "A]B" and "A" matches nothing.
    QTest::newRow("the name ends at the last ]")
        << QByteArray("[A]B]\r\nK=1\r\n")
        << Steps{reads("A]B", "K", "1"), readsNothing("A", "K"), writes("A]B", "K", "2")}
        << QByteArray("[A]B]\r\nK=2\r\n");
    // For the second header the last bracket is the one before " old". The name is therefore "R] ;
    // reports" and the trailing text is dropped.
    QTest::newRow("text after the last ] is ignored")
        << QByteArray("[DB] ; the databases\r\nK=1\r\n[R] ; reports ] old\r\nK=2\r\n")
        << Steps{reads("DB", "K", "1"), reads("R] ; reports", "K", "2"), readsNothing("R", "K")}
        << QByteArray("[DB] ; the databases\r\nK=1\r\n[R] ; reports ] old\r\nK=2\r\n");
    // Space, tab, vertical tab and form feed are trimmed both outside the brackets and around the
    // name. The write to "db" matches DB without case and replaces K in place.
    QTest::newRow("blanks around the brackets and the name are trimmed")
        << QByteArray(" \t[\v DB \f]\x0b\r\nK=1\r\n")
        << Steps{reads("DB", "K", "1"), writes("db", "K", "2")}
        << QByteArray(" \t[\v DB \f]\x0b\r\nK=2\r\n");
    // 0xA0 is not a blank, so it stays in the name. The literal is split in two so that the hex
    // escape ends before "DB" instead of absorbing those letters.
    QTest::newRow("a no-break space is part of the name")
        << QByteArray("[\xa0"
                      "DB]\r\nK=1\r\n")
        << Steps{readsNothing("DB", "K"), reads(QStringLiteral("\u00a0DB"), "K", "1")}
        << QByteArray("[\xa0"
                      "DB]\r\nK=1\r\n");
}

void tst_IniReading::shouldTakeSectionNameUpToTheLastBracket()
{
    QFETCH(QByteArray, before);
    QFETCH(Steps, steps);
    QFETCH(QByteArray, after);
    runSteps(before, steps, after);
}

void tst_IniReading::shouldTreatLineWithoutEqualsAsKeyWithoutValue_data()
{
    addStepColumns();

    // A line without "=" is a key without a value: it reads as absent, but a write of that key
    // replaces that first line rather than the later DEFAULT=T.
    QTest::newRow("the first DEFAULT has no value: absent, and written in place")
        << QByteArray("[DATABASE]\r\nDEFAULT\r\nDEFAULT=T\r\n")
        << Steps{readsNothing("DATABASE", "DEFAULT"), writes("DATABASE", "DEFAULT", "C"),
                 reads("DATABASE", "DEFAULT", "C")}
        << QByteArray("[DATABASE]\r\nDEFAULT=C\r\nDEFAULT=T\r\n");
    // The write appends "=v" right after the key's trailing blanks, so the original spacing
    // survives.
    QTest::newRow("a key without = keeps its spacing when written")
        << QByteArray("[S]\n  Key \t\nOther=1\n")
        << Steps{readsNothing("S", "key"), writes("S", "KEY", "v")}
        << QByteArray("[S]\n  Key \t=v\nOther=1\n");
    // The leading blanks, the key and the blanks around "=" stay as they were. Only the value and
    // the blanks after it are replaced, so the line ends " = c".
    QTest::newRow("the line is split at the first =, key and value trimmed")
        << QByteArray("[S]\r\n \tK\v = a=b \f\r\n")
        << Steps{reads("S", "K", "a=b"), writes("S", "K", "c")}
        << QByteArray("[S]\r\n \tK\v = c\r\n");
    // The empty section name reaches K=0 before the first header, while writes to S still land
    // after the S lines.
    QTest::newRow("keys before the first header belong to a nameless section")
        << QByteArray("K=0\r\n[S]\r\nK=1\r\n")
        << Steps{reads("S", "K", "1"), reads("", "K", "0"), writes("S", "K", "2"),
                 writes("S", "L", "3")}
        << QByteArray("K=0\r\n[S]\r\nK=2\r\nL=3\r\n");
}

void tst_IniReading::shouldTreatLineWithoutEqualsAsKeyWithoutValue()
{
    QFETCH(QByteArray, before);
    QFETCH(Steps, steps);
    QFETCH(QByteArray, after);
    runSteps(before, steps, after);
}

void tst_IniReading::shouldMatchNamesAsciiCaseInsensitivelyFirstWins_data()
{
    addStepColumns();

    // The caller's names are trimmed too, so " DataBase\t" and "\vPos_Path " find the lower-case
    // entries.
    QTest::newRow("ASCII letters match in any case, the caller's blanks trimmed")
        << QByteArray("[database]\r\npos_path=/x\r\n")
        << Steps{reads("DATABASE", "POS_PATH", "/x"), reads(" DataBase\t", "\vPos_Path ", "/x"),
                 writes("DATABASE", "POS_PATH", "/y")}
        << QByteArray("[database]\r\npos_path=/y\r\n");
    QTest::newRow("other letters match only exactly")
        << QByteArray("[caf\xe9]\r\n\xe9t\xe9=1\r\n")
        << Steps{readsNothing(QStringLiteral("CAF\u00c9"), QStringLiteral("\u00e9t\u00e9")),
                 reads(QStringLiteral("CAF\u00e9"), QStringLiteral("\u00e9T\u00e9"), "1"),
                 readsNothing(QStringLiteral("caf\u00e9"), QStringLiteral("\u00c9t\u00c9")),
                 writes(QStringLiteral("caf\u00e9"), QStringLiteral("\u00c9T\u00c9"), "2")}
        << QByteArray("[caf\xe9]\r\n\xe9t\xe9=1\r\n\xc9T\xc9=2\r\n");
    // The first [S] wins, and within it K=1 wins over k=2. Writing "k" replaces K=1, and L, absent
    // from the first S, is added there rather than to the later [s].
    QTest::newRow("the first section and the first key of a name win")
        << QByteArray("[S]\r\nK=1\r\nk=2\r\n[s]\r\nK=3\r\nL=4\r\n")
        << Steps{reads("S", "K", "1"), readsNothing("S", "L"), writes("S", "k", "5"),
                 writes("S", "L", "6")}
        << QByteArray("[S]\r\nK=5\r\nk=2\r\nL=6\r\n[s]\r\nK=3\r\nL=4\r\n");
}

void tst_IniReading::shouldMatchNamesAsciiCaseInsensitivelyFirstWins()
{
    QFETCH(QByteArray, before);
    QFETCH(Steps, steps);
    QFETCH(QByteArray, after);
    runSteps(before, steps, after);
}

void tst_IniReading::shouldReadValuesLikeTheProfileFunctions_data()
{
    addStepColumns();

    static const char valuesText[] = "[S]\r\n"
                                     "Nul=ab\0cd\r\n"
                                     "NulInQuotes=\"ab\0cd\"\r\n"
                                     "NulFirst= \0x\r\n"
                                     "Pair=\"x\"\r\n"
                                     "Doubled=\"\"x\"\"\r\n"
                                     "Spaced=  ' a '  \r\n"
                                     "Blanks=\v\fv\t\f\r\n"
                                     "NoBreak=\xa0v\xa0\r\n"
                                     "Empty=\r\n"
                                     "Lone='\r\n";
    // Built with an explicit length so that the embedded NUL bytes stay in the data instead of
    // ending the literal at the first one.
    const QByteArray values(valuesText, sizeof valuesText - 1);
    // NulInQuotes reads "\"ab" because the NUL cuts the value before its closing quote, leaving no
    // pair. NulFirst is empty because only a blank precedes the NUL. Doubled loses just one outer
    // pair. Spaced is trimmed first and then unquoted, keeping the inner spaces. NoBreak keeps its
    // 0xA0 bytes, and a lone quote stays as it is.
    QTest::newRow("a NUL ends the value; one outer pair of quotes; blanks trimmed")
        << values << Steps{reads("S", "Nul", "ab"),
                           reads("S", "NulInQuotes", "\"ab"),
                           reads("S", "NulFirst", ""),
                           reads("S", "Pair", "x"),
                           reads("S", "Doubled", "\"x\""),
                           reads("S", "Spaced", " a "),
                           reads("S", "Blanks", "v"),
                           reads("S", "NoBreak", QStringLiteral("\u00a0v\u00a0")),
                           reads("S", "Empty", ""),
                           reads("S", "Lone", "'")}
        << values;
    // Each CR and each LF becomes one space, so CRLF gives two spaces. The value stays on one line
    // and no T section appears.
    QTest::newRow("a line break in a written value is flattened")
        << QByteArray("[S]\r\nK=1\r\n")
        << Steps{writes("S", "K", "a\rb\nc\r\n[T]"), reads("S", "K", "a b c  [T]"),
                 readsNothing("T", "K")}
        << QByteArray("[S]\r\nK=a b c  [T]\r\n");
}

void tst_IniReading::shouldReadValuesLikeTheProfileFunctions()
{
    QFETCH(QByteArray, before);
    QFETCH(Steps, steps);
    QFETCH(QByteArray, after);
    runSteps(before, steps, after);
}

void tst_IniReading::shouldFollowProfileRulesAndKeepEveryOtherByte_data()
{
    addStepColumns();

    // The line breaks in the written value are flattened into spaces, as the read of Server shows,
    // so no Evil section is created.
    QTest::newRow("names trimmed and matched without case; comments and spacing kept")
        << iniData("names.ini")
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
        << iniData("names.expected.ini");

    QTest::newRow("a matching pair of quotes is dropped, anything else kept")
        << iniData("quotes.ini")
        << Steps{reads("Quotes", "Double", "/opt/pos/Db"),
                 reads("Quotes", "Single", "x"),
                 reads("Quotes", "Unmatched", "\"x"),
                 reads("Quotes", "Mixed", "'x\""),
                 reads("Quotes", "Lone", "\""),
                 reads("Quotes", "EmptyPair", ""),
                 reads("Quotes", "Inner", "a \"b\" c"),
                 reads("Quotes", "Padded", " spaced ")}
        << iniData("quotes.ini");

    // "Empty=" reads as an empty string, while a line without "=" and a missing key both read as
    // nothing.
    QTest::newRow("absent differs from empty")
        << iniData("absent_empty.ini")
        << Steps{reads("Values", "Empty", ""),           reads("Values", "Blank", ""),
                 readsNothing("Values", "NoEquals"),     readsNothing("Values", "Missing"),
                 readsNothing("Empty Section", "Empty"), readsNothing("Nowhere", "Empty"),
                 writes("Values", "Empty", "filled"),    writes("Empty Section", "First", "1"),
                 reads("Values", "Empty", "filled"),     reads("Empty Section", "First", "1")}
        << iniData("absent_empty.expected.ini");

    // The cut to 2047 characters is checked for a value exactly that long, for longer ones, and
    // for a quoted one whose quotes go before the cut. Replacing Huge must leave the following
    // After entry readable.
    QTest::newRow("at most 2047 characters are returned, quotes dropped first")
        << iniData("long_values.ini")
        << Steps{reads("Long", "Exact", digits(2047)),  reads("Long", "Over", digits(2047)),
                 reads("Long", "Quoted", digits(2047)), reads("Long", "Huge", digits(2047)),
                 writes("Long", "Huge", "short"),       reads("Long", "After", "end")}
        << iniData("long_values.expected.ini");

    // Counted in characters: a cut in bytes would split a letter of a UTF-8 text.
    QTest::newRow("at most 2047 characters are returned")
        << iniData("long_letters.ini")
        << Steps{reads("Long", "Wide", QString(2047, QChar(0xe9))), reads("Long", "After", "end")}
        << iniData("long_letters.ini");

    // Reads and writes under any letter case reach the first Database section and its first
    // SERVER. Only is added to that first section.
    QTest::newRow("first matching section and key win, the first is replaced")
        << iniData("duplicates.ini")
        << Steps{reads("database", "SERVER", "First"),    readsNothing("Database", "Only"),
                 writes("DataBase", "SERVER", "Changed"), writes("Database", "Only", "Added"),
                 reads("Database", "Server", "Changed"),  reads("Database", "Only", "Added")}
        << iniData("duplicates.expected.ini");

    // Files as editors produce them: read, one write, then the exact bytes.
    QTest::newRow("golden: lone CR line ends")
        << iniData("golden/cr_only.ini")
        << Steps{reads("DATABASE", "DEFAULT", "C"), reads("DATABASE", "POS_PATH", "/opt/pos/Db"),
                 reads("REPORT", "PATH", "/opt/pos/Report"),
                 writes("REPORT", "LOG", "/opt/pos/Log")}
        << iniData("golden/cr_only.expected.ini");

    // The file has no final line end, so the written LOG_EXT line needs a line end added before
    // it.
    QTest::newRow("golden: mixed line ends, no final line end")
        << iniData("golden/mixed.ini")
        << Steps{reads("DATABASE", "DEFAULT", "C"), reads("DATABASE", "POS_PATH", "/opt/pos/Db"),
                 reads("REPORT", "PATH", "/opt/pos/Report"), reads("REPORT", "LOG", "/opt/pos/Log"),
                 writes("REPORT", "LOG_EXT", "000")}
        << iniData("golden/mixed.expected.ini");
}

void tst_IniReading::shouldFollowProfileRulesAndKeepEveryOtherByte()
{
    QFETCH(QByteArray, before);
    QFETCH(Steps, steps);
    QFETCH(QByteArray, after);
    runSteps(before, steps, after);
}

void tst_IniReading::shouldListFirstOccurrenceOfNames()
{
    // The expected file of the duplicates row: sections lists each section name once, in its first
    // spelling, and keys lists those of the first matching section.
    const IniDocument document =
        IniDocument::fromBytes(iniData(QStringLiteral("duplicates.expected.ini")));

    QCOMPARE(document.sections(), (QList<QByteArray>{"Database", "Paths"}));
    QCOMPARE(document.keys("DATABASE"), (QList<QByteArray>{"Server", "Only"}));
    QVERIFY(document.keys("Nowhere").isEmpty());
}

void tst_IniReading::shouldListSectionsAndEntriesInFileOrder()
{
    const IniDocument document = IniDocument::fromBytes(Aliases);

    // Sections are listed in file order, and hasSection trims and folds the caller's name the same
    // way value lookups do.
    QCOMPARE(document.sections(), (QList<QByteArray>{"POSSYS", "POSAPP"}));
    QVERIFY(document.hasSection(" possys "));
    QVERIFY(!document.hasSection("POSHIS"));
    // To the profile functions a comment is a line without "=": a key without a value.
    QCOMPARE(
        shown(document.entries("PosSys")),
        QStringLiteral("SERVER NAME=/opt/pos/Db/POSSYS.FDB (/opt/pos/Db/POSSYS.FDB) | "
                       "; the driver () | TYPE=INTRBASE (INTRBASE) | "
                       "USER NAME=SYSDBA ( \"SYSDBA\" ) | LANGDRIVER () | type=OTHER (OTHER)"));
    // entries lists every line of the section, including the later duplicate "type=OTHER", while
    // keys lists each name only once.
    QCOMPARE(document.keys("POSSYS"),
             (QList<QByteArray>{"SERVER NAME", "; the driver", "TYPE", "USER NAME", "LANGDRIVER"}));
    // The first TYPE wins over the later "type". storedValue keeps the quotes around SYSDBA that
    // value drops.
    QCOMPARE(document.value("POSSYS", "type"), std::optional<QByteArray>("INTRBASE"));
    QCOMPARE(document.storedValue("POSSYS", "user name"),
             std::optional<QByteArrayView>("\"SYSDBA\""));
    // LANGDRIVER has no "=", so it is a key without a value and value returns nothing.
    QCOMPARE(document.value("POSSYS", "LANGDRIVER"), std::nullopt);
    QCOMPARE(document.value("POSAPP", "TYPE"), std::optional<QByteArray>("INTRBASE"));
    QVERIFY(document.entries("POSHIS").isEmpty());
}

void tst_IniReading::shouldFindEveryOneOfThousandsOfSections()
{
    // Six thousand sections, each read and written once, so any lookup that misses a section or
    // slows down sharply with the count would show here.
    constexpr int Count = 6000;
    QByteArray bytes = "; many aliases\r\n";
    for (int i = 0; i < Count; ++i)
        bytes += "[ALIAS" + QByteArray::number(i) + "]\r\n; comment\r\nSERVER NAME=/db/" +
                 QByteArray::number(i) + "\r\nTYPE=INTRBASE\r\n\r\n";
    IniDocument document = IniDocument::fromBytes(bytes);

    QCOMPARE(document.sections().size(), Count);
    QByteArray expected = "; many aliases\r\n";
    for (int i = 0; i < Count; ++i) {
        const QByteArray name = "alias" + QByteArray::number(i);
        QCOMPARE(document.value(name, "server name"),
                 std::optional<QByteArray>("/db/" + QByteArray::number(i)));
        // The expected text shows the new key placed after TYPE and before the empty line that
        // closes each section.
        QVERIFY(document.setValue(name, "USER NAME", "SYSDBA"));
        expected += "[ALIAS" + QByteArray::number(i) + "]\r\n; comment\r\nSERVER NAME=/db/" +
                    QByteArray::number(i) + "\r\nTYPE=INTRBASE\r\nUSER NAME=SYSDBA\r\n\r\n";
    }
    // Each appended section is written after the existing bytes with the file's CRLF line end, and
    // its given lines follow the header.
    for (int i = 0; i < Count; ++i)
        document.appendSection("NEW" + QByteArray::number(i), {"TYPE=INTRBASE"});
    for (int i = 0; i < Count; ++i)
        expected += "[NEW" + QByteArray::number(i) + "]\r\nTYPE=INTRBASE\r\n";
    QCOMPARE(document.toBytes(), expected);
    QCOMPARE(document.value("NEW5999", "TYPE"), std::optional<QByteArray>("INTRBASE"));
    // The appended sections are listed as well, so the count doubles to 12000.
    QCOMPARE(document.sections().size(), 2 * Count);
}

QTEST_GUILESS_MAIN(tst_IniReading)
#include "tst_ini_reading.moc"
