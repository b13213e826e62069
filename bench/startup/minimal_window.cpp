// The peer of the start-up benchmark: the least a Qt Widgets program does to show a window
// of the phone's size.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(375, 667);
    window.show();
    return QApplication::exec();
}
