// The floor of start-up: a bare Qt Widgets program showing one empty window of the tool's size.
// With --text the window shows one line of text, so the cost of loading fonts is in it too.
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool text = argc > 1 && qstrcmp(argv[1], "--text") == 0;
    QWidget window;
    window.setWindowTitle(text ? QStringLiteral("Floor with text") : QStringLiteral("Floor"));
    window.setFixedSize(910, 638);
    if (text)
        (new QLabel(QStringLiteral("Database Server Setup"), &window))->move(24, 100);
    window.show();
    return app.exec();
}
