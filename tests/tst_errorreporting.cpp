/*
 * Tests two parts of error reporting: withFullStop, which ends a message with a full stop only
 * when its last character sorts after '.', and reportError, which turns a thrown exception into at
 * most one message box. RecordingBoxes stands in for MessageBoxes and records each box as "kind:
 * text" together with the parent it was given. The test can then compare both the wording and the
 * parent against the widget it passed in.
 */
#include "ErrorReporting.h"
#include "Errors.h"
#include "Services.h"

#include <QTest>
#include <QWidget>

namespace {

// Records every box as "kind: text" with the parent it was given.
class RecordingBoxes : public MessageBoxes
{
public:
    // Each override passes record a fixed kind label, so the prefix in shown tells which of the
    // three boxes was asked for.
    void error(QWidget* parent, const QString& text) override { record("error", parent, text); }
    void information(QWidget* parent, const QString& text) override
    {
        record("information", parent, text);
    }
    void applicationError(QWidget* parent, const QString& text) override
    {
        record("applicationError", parent, text);
    }

    // shown and parents grow in step: entry i of each belongs to the same box.
    QStringList shown;
    QList<QWidget*> parents;

private:
    void record(const char* kind, QWidget* parent, const QString& text)
    {
        shown.append(QLatin1String(kind) + QStringLiteral(": ") + text);
        parents.append(parent);
    }
};

} // namespace

// Lets a std::exception_ptr be used as a QTest data column.
Q_DECLARE_METATYPE(std::exception_ptr)

class tst_ErrorReporting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldAppendFullStopWhenLastCharacterSortsAfterIt_data();
    void shouldAppendFullStopWhenLastCharacterSortsAfterIt();
    void shouldShowErrorOnceUnlessSilent_data();
    void shouldShowErrorOnceUnlessSilent();
};

void tst_ErrorReporting::shouldAppendFullStopWhenLastCharacterSortsAfterIt_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "x"
                            << "x.";
    QTest::newRow("digit") << "abc1"
                           << "abc1.";
    // In ASCII, '!' (0x21), a blank (0x20) and ',' (0x2C) sort before '.' (0x2E), so these rows
    // stay as they are, while '/', ':' and ']' sort after it and get one.
    QTest::newRow("exclamation mark") << "x!"
                                      << "x!";
    QTest::newRow("full stop") << "x."
                               << "x.";
    QTest::newRow("blank") << "x "
                           << "x ";
    QTest::newRow("comma") << "a,"
                           << "a,";
    // Not only letters and digits sort after the full stop.
    QTest::newRow("slash, a folder path") << "Unable to write to /pos/"
                                          << "Unable to write to /pos/.";
    QTest::newRow("colon") << "Server :"
                           << "Server :.";
    QTest::newRow("closing bracket") << "[x]"
                                     << "[x].";
    // An empty message has no last character and comes back unchanged.
    QTest::newRow("empty") << ""
                           << "";
}

void tst_ErrorReporting::shouldAppendFullStopWhenLastCharacterSortsAfterIt()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);

    QCOMPARE(withFullStop(message), shown);
}

void tst_ErrorReporting::shouldShowErrorOnceUnlessSilent_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QStringList>("shown");

    // A SilentAbort shows no box at all.
    QTest::newRow("silent abort") << std::make_exception_ptr(SilentAbort()) << QStringList();
    // 'b' sorts after '.', so the text is shown once, with a full stop added.
    QTest::newRow("error text")
        << std::make_exception_ptr(CalvexError(QStringLiteral("Unable to write to /a/b")))
        << QStringList{QStringLiteral("applicationError: Unable to write to /a/b.")};
}

void tst_ErrorReporting::shouldShowErrorOnceUnlessSilent()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QStringList, shown);

    RecordingBoxes boxes;
    QWidget parent;
    reportError(error, boxes, &parent);

    QCOMPARE(boxes.shown, shown);
    // This passes with nothing to check when no box was recorded. Otherwise each recorded box must
    // carry the widget passed to reportError.
    for (QWidget* given : std::as_const(boxes.parents))
        QCOMPARE(given, &parent);
}

QTEST_MAIN(tst_ErrorReporting)
#include "tst_errorreporting.moc"
