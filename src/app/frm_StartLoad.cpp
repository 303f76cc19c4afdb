/*
 * Builds a small fixed-size splash dialog with a sunken frame, a bold "Please Wait..." label and
 * an icon. flashStartLoad shows it once over the main window, and the splash is destroyed when
 * that function returns.
 */
#include "frm_StartLoad.h"

#include "Widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

TfrmStartLoad::TfrmStartLoad(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmStartLoad"));
    setWindowTitle(QStringLiteral("Zorvan POS Registration"));
    setFixedSize(196, 46);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(0, 0, 196, 46);

    Label1 = new QLabel(QStringLiteral("Please Wait..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont font = Label1->font();
    font.setBold(true);
    font.setPixelSize(16);
    Label1->setFont(font);
    Label1->move(56, 15);
    Label1->adjustSize();

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QIcon icon = QApplication::windowIcon();
    // Falls back to a standard style icon when no application icon has been set.
    Image1->setPixmap(
        (icon.isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : icon).pixmap(32, 32));
    Image1->setGeometry(8, 8, 32, 32);

    placeCentred(this);
}

void flashStartLoad(QWidget* window)
{
    // The main window is drawn first: the splash only ever shows over a window on the screen.
    if (QWindow* handle = window->windowHandle()) {
        QElapsedTimer waited;
        waited.start();
        QTimer wake; // ends each wait below within 20 ms, whatever else arrives
        wake.start(20);
        // Waits at most 500 ms for the main window to be exposed; a window with no native handle
        // is not waited for.
        while (!handle->isExposed() && waited.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
        // One more pass delivers the paint events that exposure queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    TfrmStartLoad splash;
    splash.show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Forces the icon to paint at once, because the splash is gone before the event loop could
    // paint it.
    splash.Image1->repaint();
}
