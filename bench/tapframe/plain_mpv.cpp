// The tap benchmark's peer: a plain libmpv client opening one address and drawing its first
// frame in software into a widget the size of the title page's player, in a fresh process.
// Prints the milliseconds from before mpv_create to the first frame drawn.
//
//   tap-bench-plain-mpv <address>

#include "bench/support/PlainMpvClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    QApplication application(argc, argv);
    PlainMpvClient view;
    view.resize(375, 267);
    view.show();
    const QString address = QString::fromLocal8Bit(argv[1]);
    QElapsedTimer clock;
    QObject::connect(&view, &PlainMpvClient::frameDrawn, [&] {
        view.repaint();
        std::printf("%.3f\n", double(clock.nsecsElapsed()) / 1e6);
        std::fflush(stdout);
        ::_exit(0);
    });
    QObject::connect(&view, &PlainMpvClient::failure, [] {
        std::fprintf(stderr, "libmpv could not open the address\n");
        ::_exit(3);
    });
    QTimer::singleShot(0, &view, [&] {
        clock.start();
        if (!view.open(address, false))
            ::_exit(4);
    });
    QTimer::singleShot(20000, [] { ::_exit(5); });
    return application.exec();
}
