// Where the main window opens on a 1366 x 768 laptop screen at the scale factor that CTest
// sets (QT_SCALE_FACTOR): centred, but never with its top-left outside the screen.
#include "WindowFixture.h"

#include <QScreen>
#include <QtTest>

class tst_WindowScaled : public QObject, public WindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initFixture(); }
    void cleanup() { cleanupFixture(); }

    void shouldRunOnTheLaptopScreen();
    void shouldOpenCentredWithinTheScreen();
};

void tst_WindowScaled::shouldRunOnTheLaptopScreen()
{
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(qAbs(screen.width() - 1366 / scale) <= 1, qPrintable(QString::number(screen.width())));
    QVERIFY2(qAbs(screen.height() - 768 / scale) <= 1,
             qPrintable(QString::number(screen.height())));
}

void tst_WindowScaled::shouldOpenCentredWithinTheScreen()
{
    QVERIFY(open("[DATABASE]\r\nDATABASE_SERVER=LOCAL\r\nZORV_PATH=x\r\n"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = m_window->frameGeometry();
    const QString where = QStringLiteral("window at %1,%2 %3x%4 on %5x%6")
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(frame.width())
                              .arg(frame.height())
                              .arg(available.width())
                              .arg(available.height());
    QVERIFY2(available.contains(frame.topLeft()), qPrintable(where));
    // Centred along each direction in which it fits, else flush with the screen's edge. The
    // frame is only known once the window is shown, hence the frame's margin of tolerance.
    const int tolerance = qMax(frame.height() - m_window->height(), 2);
    if (frame.width() <= available.width())
        QVERIFY2(qAbs(frame.center().x() - available.center().x()) <= tolerance, qPrintable(where));
    else
        QCOMPARE(frame.left(), available.left());
    if (frame.height() <= available.height())
        QVERIFY2(qAbs(frame.center().y() - available.center().y()) <= tolerance, qPrintable(where));
    else
        QCOMPARE(frame.top(), available.top());
}

QTEST_MAIN(tst_WindowScaled)
#include "tst_window_scaled.moc"
