/*
 * Tests that an INI document keeps a file's encoding byte for byte. Two table-driven tests give
 * rows of starting bytes, a list of read, copy and write steps, and the exact bytes expected
 * afterwards, and hand each row to runSteps. The first test builds its bytes inline; the second
 * loads golden files with iniData. A third test calls IniDocument directly (fromBytes, encoding,
 * value with decode, toBytes and setValue). It checks that the document returns the bytes it was
 * read from, and that one added section leaves every earlier byte alone.
 */
#include "IniDocument.h"
#include "ProfileSteps.h"

#include <QTest>

// A file's encoding (Windows-1252, UTF-8 or UTF-16LE, told by its byte-order mark) is kept to
// the byte: what is read decodes as the file means it, what is written goes in the file's
// own encoding, and every byte not written is given back as it was.
class tst_IniEncoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldKeepEveryByteOfTheFilesEncoding_data();
    void shouldKeepEveryByteOfTheFilesEncoding();
    void shouldFollowProfileRulesAndKeepEveryOtherByte_data();
    void shouldFollowProfileRulesAndKeepEveryOtherByte();
    void shouldGiveBackTheBytesItWasReadFrom_data();
    void shouldGiveBackTheBytesItWasReadFrom();
};

void tst_IniEncoding::shouldKeepEveryByteOfTheFilesEncoding_data()
{
    // addStepColumns declares the before, steps and after columns fetched by the test method, so
    // it must run before any newRow streams values into a row.
    addStepColumns();

    QTest::newRow("a Windows-1252 letter reads as itself and is written back unchanged")
        << QByteArray("[DATABASE]\r\nSERVER_NAME=caf\xe9\r\n")
        << Steps{reads("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9")),
                 copies("DATABASE", "SERVER_NAME", "COPY"), writes("DATABASE", "Other", "x")}
        << QByteArray("[DATABASE]\r\nSERVER_NAME=caf\xe9\r\nCOPY=caf\xe9\r\nOther=x\r\n");
    // The expected bytes show how text is encoded: U+00E9 becomes 0xE9, U+20AC becomes 0x80 and
    // U+0178 becomes 0x9F. Characters outside Latin-1 still land on single bytes in the 0x80 to
    // 0x9F range.
    QTest::newRow("typed text is written in Windows-1252")
        << QByteArray("[DATABASE]\r\n")
        << Steps{writes("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9 \u20ac\u0178")),
                 reads("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9 \u20ac\u0178"))}
        << QByteArray("[DATABASE]\r\nSERVER_NAME=caf\xe9 \x80\x9f\r\n");
    // Bytes with a letter in Windows-1252 decode to that letter, such as 0x8A to U+0160. The
    // undefined bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D decode to the C1 code points of the same
    // value, so the read loses nothing.
    QTest::newRow("the letters of 0x80 to 0x9F, undefined bytes included")
        << QByteArray("[S]\r\nK=\x80\x81\x8a\x8d\x8f\x90\x9d\x9f\r\n")
        << Steps{reads("S", "K",
                       QStringLiteral("\u20ac\u0081\u0160\u008d\u008f\u0090\u009d\u0178"))}
        << QByteArray("[S]\r\nK=\x80\x81\x8a\x8d\x8f\x90\x9d\x9f\r\n");
    // The expected C line equals K byte for byte. Every high byte must therefore decode to a
    // character that encodes back to that same byte.
    QTest::newRow("every byte from 0x80 to 0xFF round-trips through a read and a write")
        << QByteArray("[S]\r\nK=" + byteRange(0x80, 0xff) + "\r\n") << Steps{copies("S", "K", "C")}
        << QByteArray("[S]\r\nK=" + byteRange(0x80, 0xff) + "\r\nC=" + byteRange(0x80, 0xff) +
                      "\r\n");
    // The ranges skip 0x09 to 0x0D, which the reading tests treat as blanks or line ends. Only the
    // remaining control bytes and 0x7F are checked here.
    QTest::newRow("control bytes round-trip")
        << QByteArray("[S]\r\nK=a" + byteRange(0x01, 0x08) + byteRange(0x0e, 0x1f) + "\x7f\r\n")
        << Steps{copies("S", "K", "C")}
        << QByteArray("[S]\r\nK=a" + byteRange(0x01, 0x08) + byteRange(0x0e, 0x1f) + "\x7f\r\nC=a" +
                      byteRange(0x01, 0x08) + byteRange(0x0e, 0x1f) + "\x7f\r\n");
    // The mark stays in front and the header right after it is still found. DEFAULT is replaced in
    // place, and POS_PATH is appended in UTF-8: U+0141 becomes C5 81, U+00F3 becomes C3 B3 and
    // U+017A becomes C5 BA.
    QTest::newRow("a UTF-8 byte-order mark does not hide the first section")
        << QByteArray("\xef\xbb\xbf[DATABASE]\r\nDEFAULT=C\r\nSERVER_NAME=caf\xc3\xa9\r\n")
        << Steps{reads("DATABASE", "DEFAULT", "C"),
                 reads("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9")),
                 writes("DATABASE", "DEFAULT", "T"),
                 writes("DATABASE", "POS_PATH", QStringLiteral("/\u0141\u00f3d\u017a"))}
        << QByteArray("\xef\xbb\xbf[DATABASE]\r\nDEFAULT=T\r\nSERVER_NAME=caf\xc3\xa9\r\n"
                      "POS_PATH=/\xc5\x81\xc3\xb3\x64\xc5\xba\r\n");
    // Both sides pass through the same utf16le helper, so reading, in-place replacement and
    // appending are all checked in two-byte units.
    QTest::newRow("a UTF-16LE file is read and written as UTF-16LE")
        << utf16le(QStringLiteral("[DATABASE]\r\nDEFAULT=C\r\nSERVER_NAME=caf\u00e9\r\n"))
        << Steps{reads("DATABASE", "DEFAULT", "C"),
                 reads("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9")),
                 writes("DATABASE", "DEFAULT", "T"),
                 writes("DATABASE", "POS_PATH", QStringLiteral("/\u0141\u00f3d\u017a"))}
        << utf16le(QStringLiteral("[DATABASE]\r\nDEFAULT=T\r\nSERVER_NAME=caf\u00e9\r\n"
                                  "POS_PATH=/\u0141\u00f3d\u017a\r\n"));
    // 0xD800 and 0xDC00 are unpaired surrogates, and the trailing 0x41 leaves one byte over. The
    // new C=1 line goes before that odd byte, which stays last, and the broken units are kept
    // unchanged.
    QTest::newRow("a UTF-16LE file keeps lone surrogates and an odd last byte")
        << QByteArray(utf16le({u'[', u'S', u']', u'\n', u'A', u'=', 0xd800, u'\n', u'B', u'=',
                               0xdc00, u'x', u'\n'}) +
                      "\x41")
        << Steps{writes("S", "C", "1")}
        << QByteArray(utf16le({u'[', u'S', u']', u'\n', u'A', u'=', 0xd800, u'\n', u'B', u'=',
                               0xdc00, u'x', u'\n', u'C', u'=', u'1', u'\n'}) +
                      "\x41");
}

// Runs one row: the starting bytes, the steps to apply, and the bytes the document must give back
// afterwards.
void tst_IniEncoding::shouldKeepEveryByteOfTheFilesEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(Steps, steps);
    QFETCH(QByteArray, after);
    runSteps(before, steps, after);
}

void tst_IniEncoding::shouldFollowProfileRulesAndKeepEveryOtherByte_data()
{
    addStepColumns();

    // Files as editors produce them: read, one write, then the exact bytes.
    QTest::newRow("golden: Windows-1252 text")
        << iniData("golden/cp1252.ini")
        << Steps{reads("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9")),
                 reads("DATABASE", "POS_PATH", QStringLiteral("C:\\Caf\u00e9\\\u20ac\u0081")),
                 reads("REPORT", "PATH", QStringLiteral("\u00c0 la carte")),
                 writes("DATABASE", "SERVER_NAME", QStringLiteral("Cr\u00e8me")),
                 reads("DATABASE", "SERVER_NAME", QStringLiteral("Cr\u00e8me"))}
        << iniData("golden/cp1252.expected.ini");

    QTest::newRow("golden: UTF-8 with byte-order mark")
        << iniData("golden/utf8_bom.ini")
        << Steps{reads("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9")),
                 reads("DATABASE", "DEFAULT", "C"),
                 reads("REPORT", "PATH", QStringLiteral("/\u0141\u00f3d\u017a")),
                 writes("DATABASE", "SERVER_NAME", QStringLiteral("\u0141\u00f3d\u017a"))}
        << iniData("golden/utf8_bom.expected.ini");

    QTest::newRow("golden: UTF-16LE with byte-order mark")
        << iniData("golden/utf16le_bom.ini")
        << Steps{reads("DATABASE", "SERVER_NAME", QStringLiteral("caf\u00e9")),
                 reads("DATABASE", "DEFAULT", "C"),
                 reads("REPORT", "PATH", QStringLiteral("/\u0141\u00f3d\u017a \U0001F600")),
                 writes("DATABASE", "POS_PATH", "/opt/pos/Db")}
        << iniData("golden/utf16le_bom.expected.ini");
}

void tst_IniEncoding::shouldFollowProfileRulesAndKeepEveryOtherByte()
{
    QFETCH(QByteArray, before);
    QFETCH(Steps, steps);
    QFETCH(QByteArray, after);
    runSteps(before, steps, after);
}

void tst_IniEncoding::shouldGiveBackTheBytesItWasReadFrom_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");       // the value of S/K
    QTest::addColumn<QByteArray>("changed"); // after Other/K is set to "v"

    // Writes each UTF-16 code unit low byte first, with no mark. For example, U+20AC becomes AC
    // 20, and a surrogate pair becomes two such units.
    const auto le = [](const QString& text) {
        QByteArray bytes;
        for (QChar c : text)
            bytes.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
        return bytes;
    };
    // The file's first line end is a lone CR, so the appended section uses CR even though the last
    // existing line ends in CRLF.
    QTest::newRow("Windows-1252") << QByteArray("[S]\rK=\x80\x81\xff\r\n")
                                  << int(IniDocument::Encoding::Windows1252)
                                  << QStringLiteral("\u20ac\u0081\u00ff")
                                  << QByteArray("[S]\rK=\x80\x81\xff\r\n[Other]\rK=v\r");
    // 0xFF is not valid UTF-8 and decodes to U+FFFD, yet toBytes still returns the raw 0xFF. The
    // last line has no line end, so an LF is added before the new section.
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xef\xbb\xbf[S]\nK=\xe2\x82\xac\xff") << int(IniDocument::Encoding::Utf8Bom)
        << QStringLiteral("\u20ac\ufffd")
        << QByteArray("\xef\xbb\xbf[S]\nK=\xe2\x82\xac\xff\n[Other]\nK=v\n");
    // The extra zero byte makes the length odd. The new section is encoded as UTF-16LE and placed
    // before that byte, which stays last.
    QTest::newRow("UTF-16LE with its mark, odd length")
        << QByteArray("\xff\xfe" + le(QStringLiteral("[S]\nK=\u20ac\U0001F600")) + '\0')
        << int(IniDocument::Encoding::Utf16LEBom) << QStringLiteral("\u20ac\U0001F600")
        << QByteArray("\xff\xfe" + le(QStringLiteral("[S]\nK=\u20ac\U0001F600\n[Other]\nK=v\n")) +
                      '\0');
    // Dropping the first byte of the little-endian text and adding a zero at the end shifts every
    // unit so that its high byte comes first, behind a big-endian mark.
    const QByteArray bigEndian = "\xfe\xff" + le(QStringLiteral("[S]\nK=x")).mid(1) + '\0';
    // Such a file is reported as Windows-1252 and S/K is not found. The new section follows after
    // an LF, because an LF is the first line end these bytes hold.
    QTest::newRow("UTF-16BE is not taken for text: bytes")
        << bigEndian << int(IniDocument::Encoding::Windows1252) << QString()
        << bigEndian + "\n[Other]\nK=v\n";
}

void tst_IniEncoding::shouldGiveBackTheBytesItWasReadFrom()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, changed);

    // The three comparisons before setValue need no write. An unchanged document must reproduce
    // its input exactly, including the mark and any odd trailing byte.
    IniDocument document = IniDocument::fromBytes(bytes);
    QCOMPARE(int(document.encoding()), encoding);
    const auto value = document.value("S", "K");
    // value returns the stored bytes, or nothing when the key is absent. decode turns those bytes
    // into text using the detected encoding.
    QCOMPARE(value ? document.decode(*value) : QString(), text);
    QCOMPARE(document.toBytes(), bytes);
    // setValue reports success as a bool. Here section Other does not exist yet and is created at
    // the end.
    QVERIFY(document.setValue("Other", "K", "v"));
    QCOMPARE(document.toBytes(), changed);
}

// The test needs no GUI application. The moc include is required because a Q_OBJECT class is
// declared in this source file.
QTEST_GUILESS_MAIN(tst_IniEncoding)
#include "tst_ini_encoding.moc"
