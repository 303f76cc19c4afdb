/*
 * Tests IniDocument writes in two ways. The first slot feeds the step helpers from ProfileSteps.h
 * with bytes in memory: a starting file, a list of reads and writes, and the expected bytes
 * afterwards. The second runs an Edit closure on a document parsed from before, compares toBytes
 * with after, and then checks that a fresh parse of after lists the same entries for each section.
 * Rows cover where new keys and sections go, which line ends they take, empty input, and the
 * spacing around a replaced value.
 */
#include "IniDocument.h"
#include "ProfileSteps.h"

#include <QTest>

#include <functional>

// A write changes one value in place or adds what is absent, and keeps every other byte: where
// a new key or section goes, which line end it takes, and what a file that does not exist
// yet becomes; through ProfileFile on the bytes on disk and on the INI document itself.

namespace {

using Edit = std::function<void(IniDocument&)>;

} // namespace

// Lets an Edit closure be a QTest data column.
Q_DECLARE_METATYPE(Edit)

class tst_IniWriting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldFollowProfileRulesAndKeepEveryOtherByte_data();
    void shouldFollowProfileRulesAndKeepEveryOtherByte();
    void shouldChangeOnlyWhatIsSet_data();
    void shouldChangeOnlyWhatIsSet();
};

void tst_IniWriting::shouldFollowProfileRulesAndKeepEveryOtherByte_data()
{
    // The slot below fetches before, steps and after, so these are the columns addStepColumns must
    // set up.
    addStepColumns();

    QTest::newRow("new key at the end of its section, new section at the end of the file")
        << iniData("placement.ini") << Steps{writes("Database", "Protocol", "TCP"),
                                             writes("Paths", "Backup", "/opt/pos/Backup"),
                                             writes("Report", "Kind", "Daily"),
                                             writes("Report", "Copies", "2"),
                                             reads("database", "protocol", "TCP"),
                                             reads("report", "copies", "2")}
        << iniData("placement.expected.ini");

    QTest::newRow("a last line without a line break gets one before anything is added")
        << iniData("no_final_newline.ini")
        << Steps{reads("Database", "Server", "Local"), writes("Database", "Server", "Remote"),
                 writes("Database", "Path", "/opt/pos"), writes("Other", "Key", "value")}
        << iniData("no_final_newline.expected.ini");

    QTest::newRow("a last line without a line break gets one before a new section")
        << iniData("no_final_newline.ini") << Steps{writes("Other", "Key", "value")}
        << iniData("no_final_newline.new_section.expected.ini");

    QTest::newRow("a file with LF line ends keeps them")
        << iniData("lf_only.ini")
        << Steps{writes("Database", "Server", "Remote"), writes("Database", "Path", "/opt/pos"),
                 writes("New", "Key", "value"), reads("Database", "Server", "Remote")}
        << iniData("lf_only.expected.ini");

    // From empty bytes the first read finds nothing; two writes with names in different case and a
    // case-blind read must give created.expected.ini.
    QTest::newRow("a missing file is created by the first write, with CRLF")
        << QByteArray()
        << Steps{readsNothing("Database", "Pos_Path"), writes("Database", "Pos_Path", "/opt/pos"),
                 writes("database", "Server", "Local"), reads("DATABASE", "pos_path", "/opt/pos")}
        << iniData("created.expected.ini");
}

void tst_IniWriting::shouldFollowProfileRulesAndKeepEveryOtherByte()
{
    QFETCH(QByteArray, before);
    QFETCH(Steps, steps);
    QFETCH(QByteArray, after);
    runSteps(before, steps, after);
}

void tst_IniWriting::shouldChangeOnlyWhatIsSet_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QByteArray>("after");

    // Three sets on Aliases, each returning true: a value changed in place, a key added after
    // type=OTHER, and an empty value on a line without "=", which becomes "LANGDRIVER=". after is
    // Aliases with exactly those three replacements, so every other byte must match.
    QTest::newRow("a value set in place, a key appended after the last filled line")
        << Aliases << Edit([](IniDocument& d) {
               QVERIFY(d.setValue("possys", "server name", "/srv/POSSYS.FDB"));
               QVERIFY(d.setValue("POSSYS", "OPEN MODE", "READ/WRITE"));
               QVERIFY(d.setValue("POSSYS", "LANGDRIVER", ""));
           })
        << QByteArray(Aliases)
               .replace("SERVER NAME=/opt/pos/Db/POSSYS.FDB", "SERVER NAME=/srv/POSSYS.FDB")
               .replace("LANGDRIVER\r\n", "LANGDRIVER=\r\n")
               .replace("type=OTHER\r\n", "type=OTHER\r\nOPEN MODE=READ/WRITE\r\n");
    // setValue returns false when the key already holds the value, and the bytes must stay equal
    // to Aliases; USER NAME is compared with its quotes included.
    QTest::newRow("setting the value a key holds changes nothing")
        << Aliases << Edit([](IniDocument& d) {
               QVERIFY(!d.setValue("POSSYS", "TYPE", "INTRBASE"));
               QVERIFY(!d.setValue("POSSYS", "USER NAME", "\"SYSDBA\""));
           })
        << Aliases;
    // POSHIS reads /h from its appended section, while POSAPP still reads INTRBASE and not LATER,
    // so an earlier POSAPP in Aliases comes first; the later USER NAME lands after "; note".
    QTest::newRow("a section appended with its lines, the first of a name still wins")
        << Aliases << Edit([](IniDocument& d) {
               d.appendSection("POSHIS", {"TYPE=INTRBASE", "SERVER NAME=/h", "; note"});
               d.appendSection("POSAPP", {"TYPE=LATER"});
               QCOMPARE(d.value("POSHIS", "SERVER NAME"), std::optional<QByteArray>("/h"));
               QCOMPARE(d.value("POSAPP", "TYPE"), std::optional<QByteArray>("INTRBASE"));
               QVERIFY(d.setValue("POSHIS", "USER NAME", "SYSDBA"));
           })
        << Aliases + "[POSHIS]\r\nTYPE=INTRBASE\r\nSERVER NAME=/h\r\n; note\r\n"
                     "USER NAME=SYSDBA\r\n[POSAPP]\r\nTYPE=LATER\r\n";
    // The file has LF ends and no final one, so "\n" goes before [B] and after its line; the CRLF
    // inside the given line becomes two spaces, keeping "K=2  [C]" on one line.
    QTest::newRow("a section appended to a file without a final line end")
        << QByteArray("[A]\nK=1")
        << Edit([](IniDocument& d) { d.appendSection("B", {"K=2\r\n[C]"}); })
        << QByteArray("[A]\nK=1\n[B]\nK=2  [C]\n");
    // With no line end to copy, the appended section and the later set both take CRLF.
    QTest::newRow("an empty document gets CRLF") << QByteArray() << Edit([](IniDocument& d) {
        d.appendSection("POSSYS", {"TYPE=INTRBASE"});
        QVERIFY(d.setValue("POSSYS", "SERVER NAME", "/s"));
    }) << QByteArray("[POSSYS]\r\nTYPE=INTRBASE\r\nSERVER NAME=/s\r\n");
    // "K =  old" keeps "K =" but the value " new" brings its own blank, giving "K = new"; setting
    // " new" again returns false.
    QTest::newRow("a value with its own leading blank replaces the spacing after =")
        << QByteArray("[S]\r\nK =  old\r\n") << Edit([](IniDocument& d) {
               QVERIFY(d.setValue("S", "K", " new"));
               QVERIFY(!d.setValue("S", "K", " new"));
           })
        << QByteArray("[S]\r\nK = new\r\n");
}

void tst_IniWriting::shouldChangeOnlyWhatIsSet()
{
    QFETCH(QByteArray, before);
    QFETCH(Edit, edit);
    QFETCH(QByteArray, after);

    IniDocument document = IniDocument::fromBytes(before);
    edit(document);
    QCOMPARE(document.toBytes(), after);
    // What was written reads back the same from the bytes.
    const IniDocument reread = IniDocument::fromBytes(after);
    // Sections are taken from the edited document, and entries are compared through shown().
    for (const QByteArray& section : document.sections())
        QCOMPARE(shown(reread.entries(section)), shown(document.entries(section)));
}

QTEST_GUILESS_MAIN(tst_IniWriting)
#include "tst_ini_writing.moc"
