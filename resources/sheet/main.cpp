// Writes a contact sheet of every bundled image: each drawn at twice its natural
// size on a light and on a dark tile, with its name underneath.
// Usage: resources-sheet [output.png]   (default: resources-sheet.png)

#include "resources/Images.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

int main(int argc, char *argv[])
{
    // The sheet is the only output; the platform's start-up notes are not wanted.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources-sheet.png");

    const QStringList names = resources::allNames();
    const int columns = 6, preview = 120, caption = 36, pad = 10;
    const int cellW = 2 * preview + 3 * pad, cellH = preview + caption + 2 * pad;
    const int rows = (int(names.size()) + columns - 1) / columns;

    QImage sheet(columns * cellW, std::max(1, rows) * cellH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(250, 250, 250));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(13);
    p.setFont(font);

    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        const QRect cell((i % columns) * cellW, (i / columns) * cellH, cellW, cellH);
        const QRect light(cell.x() + pad, cell.y() + pad, preview, preview);
        const QRect dark(light.right() + 1 + pad, light.y(), preview, preview);
        p.fillRect(light, QColor(238, 238, 238));
        p.fillRect(dark, QColor(34, 34, 34));

        // Twice the natural size, shrunk to fit the tile when larger.
        const QSize natural = resources::naturalSize(name);
        const QSize tileMax(preview - 8, preview - 8);
        QSize shown = natural * 2;
        if (shown.width() > tileMax.width() || shown.height() > tileMax.height())
            shown.scale(tileMax, Qt::KeepAspectRatio);
        const QPixmap pm = resources::icon(name).pixmap(shown);
        for (const QRect &tile : {light, dark}) {
            const QPoint at(tile.x() + (tile.width() - pm.width()) / 2, tile.y() + (tile.height() - pm.height()) / 2);
            p.drawPixmap(at, pm);
        }
        p.setPen(QColor(40, 40, 40));
        const QRect text(cell.x() + pad, light.bottom() + 4, cellW - 2 * pad, caption);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   QStringLiteral("%1  %2×%3").arg(name).arg(natural.width()).arg(natural.height()));
    }
    p.end();
    return sheet.save(out) ? EXIT_SUCCESS : EXIT_FAILURE;
}
