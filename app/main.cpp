#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvanta"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Corvanta"));
    window.setFixedSize(375, 667);
    window.show();
    return QApplication::exec();
}
