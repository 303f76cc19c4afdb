/*
 * Checks that one IniDocument, read and changed by a series of steps, keeps the same bytes and the
 * same reading as a document parsed afresh from the previous step's output. Steps are closures
 * over an IniDocument, built by set, read and append or drawn at random. compareWithFreshReads
 * runs each step on both the kept document and a fresh parse, then compares toBytes and the
 * reading() listing of sections, entries and values. Fixed rows cover headers moved by longer
 * values or new keys, appended duplicate sections, a missing final line end, and keys or values
 * that turn their line into a header; a seeded random run mixes these.
 */
#include "IniDocument.h"

#include <QRandomGenerator>
#include <QTest>

#include <functional>

// A document read and changed many times in a row must read, and change, as the same bytes
// read afresh would: what it found before a change (sections further down, keys of a section,
// how far it has read) must not lead a later look-up or change astray.

namespace {

using Step = std::function<void(IniDocument&)>;

// What a document reads: its sections, every entry of each, and the value of each key.
QStringList reading(const IniDocument& document)
{
    QStringList lines;
    QList<QByteArray> sections = document.sections();
    sections.prepend(QByteArray()); // the lines before the first header
    for (const QByteArray& section : sections) {
        lines << QString::fromLatin1("[" + section + "]");
        // Each listed key is looked up again through value(), so a disagreement between entries()
        // and value() shows in the listing; a key with no value prints "(none)", which keeps
        // absent apart from empty.
        for (const IniDocument::Entry& entry : document.entries(section)) {
            const auto value = document.value(section, entry.key);
            lines << QString::fromLatin1(entry.key + " -> " +
                                         (value ? "=" + *value : QByteArray("(none)")));
        }
    }
    return lines;
}

// Runs the steps on one document, and each step on the bytes of the one before read afresh;
// after every step both must hold the same bytes and read alike.
void compareWithFreshReads(const QByteArray& file, const QList<Step>& steps)
{
    // kept is parsed once and carries whatever its earlier steps left in it; fresh holds the bytes
    // after the previous step and is parsed anew for every step, so the reference document has
    // seen no earlier look-ups.
    IniDocument kept = IniDocument::fromBytes(file);
    QByteArray fresh = file;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        IniDocument afresh = IniDocument::fromBytes(fresh);
        // Read steps run on both documents too, since only the bytes of a later change can show
        // whether a read led it astray.
        steps[i](kept);
        steps[i](afresh);
        fresh = afresh.toBytes();
        // Bytes are compared first; the failure message gives the step index and both texts, e.g.
        // "step 2: bytes differ".
        if (kept.toBytes() != fresh)
            QFAIL(qPrintable(
                QStringLiteral("step %1: bytes differ:\n%2\n--- read afresh:\n%3")
                    .arg(i)
                    .arg(QString::fromLatin1(kept.toBytes()), QString::fromLatin1(fresh))));
        // The reference reading comes from a new parse of fresh rather than from afresh, so it
        // rests on the bytes alone and not on any state the step left in afresh.
        QCOMPARE(reading(kept), reading(IniDocument::fromBytes(fresh)));
    }
}

// set, read and append each wrap one call into a Step; the char pointers are captured by value, so
// they must outlive the row, as string literals do.
Step set(const char* section, const char* key, const char* value)
{
    return [=](IniDocument& d) { d.setValue(section, key, value); };
}

Step read(const char* section, const char* key)
{
    return [=](IniDocument& d) { d.value(section, key); };
}

Step append(const char* section, const char* line)
{
    // These appends pass true as the third argument; the random test's appends pass none.
    return [=](IniDocument& d) { d.appendSection(section, {line}, true); };
}

} // namespace

// Lets Step, and the QList<Step> column built from it, be carried in QTest data rows.
Q_DECLARE_METATYPE(Step)

class tst_IniDocumentSequences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldReadAfterEachChangeAsItsBytesDo_data();
    void shouldReadAfterEachChangeAsItsBytesDo();
    void shouldReadAfterRandomChangesAsItsBytesDo();
};

void tst_IniDocumentSequences::shouldReadAfterEachChangeAsItsBytesDo_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Step>>("steps");

    // shop has CRLF ends, a blank line after [A] and a second [B] below [C], so changes above a
    // header shift it and two sections share a name.
    const QByteArray shop("; shop\r\n[A]\r\nk=1\r\n\r\n[B]\r\nk=2\r\n[C]\r\nk=3\r\n[B]\r\nk=9\r\n");
    // C is read first, then A's value grows so every later header moves; the later read and sets
    // below it must still match a fresh parse.
    QTest::newRow("a longer value moves the sections below it")
        << shop
        << QList<Step>{read("C", "k"), set("A", "k", "a much longer value"), read("B", "k"),
                       set("C", "k", "x"), set("B", "k", "")};
    QTest::newRow("a new key moves the sections below it")
        << shop
        << QList<Step>{read("B", "k"), set("A", "new", "1"), set("B", "new", "2"),
                       set("C", "k", "4"), set("A", "new", "5")};
    // Appending B again and D twice makes duplicate headers after reads; the later read of B and
    // set on D are checked against a parse that sees the duplicates only as bytes.
    QTest::newRow("an appended section does not hide the first one further down")
        << shop << QList<Step>{read("A", "k"),     append("B", "k=appended"), read("B", "k"),
                               append("D", "k=4"), set("D", "k", "5"),        append("D", "k=6")};
    QTest::newRow("a section appended when everything was read")
        << shop
        << QList<Step>{read("Z", "k"), append("Z", "k=1"), set("Z", "k", "2"), set("Z", "j", "3")};
    QTest::newRow("the last line without a line end")
        << QByteArray("[A]\nk=1\n[B]\nk=2")
        << QList<Step>{read("A", "k"), set("B", "j", "3"), set("B", "k", "4"), append("C", "x=1")};
    // Setting key "[k" to "x]" turns the line "[k=1" into "[k=x]", which can read as a header
    // named k=x; the read of j in k=x and the set in A check this against a fresh parse.
    QTest::newRow("a value that makes a header of its line")
        << QByteArray("[A]\r\n[k=1\r\nj=1\r\n[B]\r\nk=2\r\n")
        << QList<Step>{read("B", "k"), set("A", "[k", "x]"), read("k=x", "j"), set("A", "j", "2"),
                       set("B", "k", "3")};
    // The key "[B]" gives the line "[B]=v", which starts like a header; the fresh parse decides
    // how that line reads.
    QTest::newRow("a key that makes a header of its line")
        << QByteArray("[A]\nk=1\n[B]\nk=2\n")
        << QList<Step>{read("B", "k"), set("A", "[B]", "v"), set("B", "k", "3"), read("A", "k")};
    QTest::newRow("lines before the first header")
        << QByteArray("\r\n; note\r\nk=0\r\n[A]\r\nk=1\r\n")
        << QList<Step>{read("A", "k"), set("", "k", "00"), set("", "j", "1"), set("A", "k", "2")};
    // Two blank lines come before an empty header []; the empty section name must match what a
    // fresh parse gives for both.
    QTest::newRow("blank lines before the first header are no section")
        << QByteArray("\r\n\r\n[]\r\nk=1\r\n")
        << QList<Step>{read("", "k"), set("", "k", "2"), set("", "j", "3")};
}

void tst_IniDocumentSequences::shouldReadAfterEachChangeAsItsBytesDo()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Step>, steps);
    compareWithFreshReads(file, steps);
}

void tst_IniDocumentSequences::shouldReadAfterRandomChangesAsItsBytesDo()
{
    // Few names, so that steps meet the same sections and keys again; lines that are headers
    // only with some values.
    const QList<QByteArray> names{"A", "b", "B", "[c", "", " d "};
    // Values include "x]" to close a header a "[c" name opens, "=" and "\r\n" inside a value, and
    // the empty value.
    const QList<QByteArray> values{"", "1", "a longer value", "x]", " spaced ", "=", "\r\n"};
    const QList<QByteArray> lines{"[A]", "[B]", "k=1", "K = 2", "[c", "; note", "", "[ d ]", "j"};
    const QList<QByteArray> ends{"\r\n", "\n", "\r"};
    // The fixed seed draws the same 300 files and step lists on every run, so a failure repeats.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 300; ++round) {
        QByteArray file;
        for (int n = random.bounded(12); n > 0; --n)
            file += lines[random.bounded(lines.size())] + ends[random.bounded(ends.size())];
        // About one file in four loses its last byte: "\n" or "\r" goes, a CRLF end becomes a lone
        // CR, and an empty file stays empty.
        if (random.bounded(4) == 0)
            file.chop(1);
        QList<Step> steps;
        for (int n = 1 + random.bounded(8); n > 0; --n) {
            const QByteArray section = names[random.bounded(names.size())];
            // Keys are a name plus "k", e.g. " d " gives " d k" and "" gives "k", so no key is
            // empty.
            const QByteArray key = names[random.bounded(names.size())] + "k";
            const QByteArray value = values[random.bounded(values.size())];
            switch (random.bounded(3)) {
            case 0:
                steps << [=](IniDocument& d) { d.value(section, key); };
                break;
            case 1:
                steps << [=](IniDocument& d) { d.setValue(section, key, value); };
                break;
            default:
                steps << [=](IniDocument& d) { d.appendSection(section, {key + '=' + value}); };
                break;
            }
        }
        compareWithFreshReads(file, steps);
        // QFAIL and QCOMPARE only return from compareWithFreshReads, so the failure is checked
        // here to stop the loop and report the round and the percent-encoded file.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("round %1, file: %2")
                                 .arg(round)
                                 .arg(QString::fromLatin1(file.toPercentEncoding()))));
    }
}

QTEST_GUILESS_MAIN(tst_IniDocumentSequences)
#include "tst_ini_sequences.moc"
