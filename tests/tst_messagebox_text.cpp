// Message boxes show their text as it is: a stored value that looks like markup is never
// drawn as markup, in the boxes of the handlers and in the top-level error box.
#include "CalvexApplication.h"
#include "ErrorReporting.h"
#include "Errors.h"
#include "QtServices.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Holds a tag, an img element, CRLF and an entity. Any rich-text reading would show something
// other than this exact string, so comparing the text and both formats catches it.
const QString Markup =
    QStringLiteral("Unable to write to <b>big</b><img src=x>\r\nnext line &amp; more");

// What the poller read from the box. Both formats start as AutoText, so if no box is ever seen,
// the PlainText comparisons fail.
struct SeenBox
{
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
};

// Reads the next modal box and closes it; a force-close keeps a failed run from hanging.
SeenBox whileBoxIsOpen(const std::function<void()>& action)
{
    SeenBox seen;
    QTimer poll;
    // The action blocks inside the modal box's own event loop, and the 10 ms timer fires within
    // that loop. That is how the box can be read while it is open.
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        // The label with this object name is the one QMessageBox draws its text with, so its own
        // format is checked as well as the box's.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            seen.labelFormat = label->textFormat();
        // Closing the box lets the action return, which in turn lets whileBoxIsOpen return.
        box->done(QMessageBox::Ok);
    });
    poll.start(10);
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    action();
    return seen;
}

// An object whose event handler fails, as a window's handler might.
class Failing : public QObject
{
public:
    bool event(QEvent* e) override
    {
        // Only the User event throws. Any other event goes to QObject as usual.
        if (e->type() == QEvent::User)
            throw CalvexError(Markup);
        return QObject::event(e);
    }
};

} // namespace

class tst_MessageBoxText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shouldShowPlainText_data();
    void shouldShowPlainText();
    void shouldShowTopLevelErrorAsPlainText();
};

void tst_MessageBoxText::shouldShowPlainText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("error") << "error"
                           << "Error" << Markup;
    QTest::newRow("information") << "information"
                                 << "Information" << Markup;
    QTest::newRow("application error") << "application"
                                       << "Calvex" << Markup;
    // The reported path is expected to add a final period to the message. The "Calvex" title comes
    // from the application name set in main.
    QTest::newRow("reported error") << "reported"
                                    << "Calvex" << Markup + QLatin1Char('.');
}

void tst_MessageBoxText::shouldShowPlainText()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QtMessageBoxes boxes;
    const SeenBox seen = whileBoxIsOpen([&] {
        if (kind == QLatin1String("error"))
            boxes.error(nullptr, Markup);
        else if (kind == QLatin1String("information"))
            boxes.information(nullptr, Markup);
        else if (kind == QLatin1String("application"))
            boxes.applicationError(nullptr, Markup);
        else
            reportError(std::make_exception_ptr(CalvexError(Markup)), boxes, nullptr);
    });
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.labelFormat, Qt::PlainText);
}

void tst_MessageBoxText::shouldShowTopLevelErrorAsPlainText()
{
    Failing failing;
    const SeenBox seen = whileBoxIsOpen([&] {
        // Posting the event makes the throw happen during event delivery inside qWait, outside any
        // handler in this test. The box is expected from the error boxes installed in main.
        QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
        QTest::qWait(300);
    });
    QCOMPARE(seen.title, QStringLiteral("Calvex"));
    QCOMPARE(seen.text, Markup + QLatin1Char('.'));
    QCOMPARE(seen.labelFormat, Qt::PlainText);
}

int main(int argc, char** argv)
{
    // A CalvexApplication is built here instead of using QTEST_MAIN, so that the error boxes can
    // be installed before the tests run.
    CalvexApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvex"));
    QtMessageBoxes boxes;
    app.setErrorBoxes(&boxes);
    tst_MessageBoxText test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messagebox_text.moc"
