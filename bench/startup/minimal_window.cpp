// The peer of the start-up benchmark: the least a Qt Widgets program does to show a window
// of the phone's size. With --text it also shows one line of Chinese in the application's
// typeface, so that it pays for setting up fonts as any window with text must.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(375, 667);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) {
        auto *label = new QLabel(QStringLiteral("推荐"), &window);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPixelSize(17);
        label->setFont(font);
        label->move(20, 20);
    }
    window.show();
    return QApplication::exec();
}
