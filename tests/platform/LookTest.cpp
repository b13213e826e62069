// How views draw where the phone and Qt Widgets differ: content outside a view's bounds, the
// border above subviews, anti-aliased rounded clipping.

#include "tests/platform/Fixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"

#include <QPainter>

using namespace platform;
using namespace platform::testing;

namespace {

using LookTest = PlatformTest;

bool isDark(QRgb c)
{
    return qAlpha(c) > 128 && qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
}

// A back chevron: black strokes on transparent, its tip at the left edge.
QPixmap chevron()
{
    QPixmap pm(13, 22);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.drawPolyline(QPolygonF({QPointF(12, 1), QPointF(2, 11), QPointF(12, 21)}));
    return pm;
}

int darkPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            n += isDark(image.pixel(x, y));
    }
    return n;
}

} // namespace

namespace {
// The common back item: a 50 x 44 button whose image is moved 10 points left of it.
Button *backButton()
{
    auto *back = new Button(ButtonType::Custom);
    back->setFrame(QRectF(0, 0, 50, 44));
    back->setImage(chevron());
    back->setTitle(QStringLiteral("返回"));
    back->setTitleColor(QColor(0, 122, 255));
    back->setFont(systemFont(18));
    back->setImageEdgeInsets({0, -10, 0, 8});
    back->setTitleEdgeInsets({0, -10, -2, 0});
    return back;
}
} // namespace

TEST_F(LookTest, BackItemImageMovedLeftOfItsButtonIsDrawnWhole)
{
    auto *root = new ViewController;
    auto *nav = new NavigationController(root);
    launch(nav);
    auto *pushed = new ViewController;
    Button *back = backButton();
    pushed->navigationItem()->setLeftBarButtonItem(new BarButtonItem(back));
    nav->pushViewController(pushed, false);
    // The same button where nothing cuts it.
    View free(QRectF(0, 0, 200, 44));
    Button *reference = backButton();
    reference->setFrame(QRectF(60, 0, 50, 44));
    free.addSubview(reference);
    advance(1000);

    NavigationBar *bar = nav->navigationBar();
    const QImage shot = grab(bar);
    const QImage expected = grab(&free);
    // The image lies left of the button; count its dark pixels left of the title.
    const QRect area(-12, 0, 22, 44);
    const int whole = darkPixels(expected, area.translated(60, 0));
    ASSERT_GT(whole, 20);
    const QPoint at = back->mapTo(bar, QPoint(0, 0));
    ASSERT_GE(at.x() + area.left(), 0);
    EXPECT_EQ(darkPixels(shot, area.translated(at)), whole);
    // The leftmost dark column (the chevron's tip) lies inside the bar.
    int leftmost = -1;
    for (int x = 0; x < shot.width() && leftmost < 0; ++x) {
        for (int y = at.y(); y < at.y() + 44; ++y) {
            if (isDark(shot.pixel(x, y))) {
                leftmost = x;
                break;
            }
        }
    }
    EXPECT_GE(leftmost, at.x() - 10) << "the tip is missing";
}

TEST_F(LookTest, TwoLineNameTallerThanItsStripIsDrawnWhole)
{
    // A poster tile: a 30-point name strip under the picture, holding a two-line name label
    // taller than the strip (the strip does not clip).
    auto *screen = new ViewController;
    launch(screen);
    screen->view()->setBackgroundColor(Qt::white);
    const QString name = QStringLiteral("风雪山神庙之林冲夜奔上梁山");
    const QFont font = systemFont(12);
    const qreal w = 116;
    // As tall as the tile makes it when the name is measured in a taller face than it is
    // drawn in; the two lines are centred in it, so the second reaches below the strip.
    const qreal height = 39;
    ASSERT_GT(measureText(name, font, QSizeF(w - 4, 9999), 0).height(), 1.5 * QFontMetricsF(font).height());

    auto *tile = new View(QRectF(10, 10, w, 185));
    auto *strip = new View(QRectF(0, 155, w, 30));
    tile->addSubview(strip);
    auto *label = new Label(QRectF(2, 0, w - 4, height));
    label->setFont(font);
    label->setNumberOfLines(2);
    label->setText(name);
    strip->addSubview(label);
    addSubview(screen->view(), tile);

    // The same label where nothing cuts it.
    auto *free = new Label(QRectF(200, 165, w - 4, height));
    free->setFont(font);
    free->setNumberOfLines(2);
    free->setText(name);
    addSubview(screen->view(), free);
    advance(100);

    const QImage shot = grab(screen->view());
    if (qEnvironmentVariableIsSet("LOOK_SAVE"))
        shot.save(QStringLiteral("/tmp/h2shots/tile-test.png"));
    const QPoint at = label->mapTo(screen->view(), QPoint(0, 0));
    const QPoint ref = free->mapTo(screen->view(), QPoint(0, 0));
    int glyphPixels = 0;
    for (int y = 0; y < label->height(); ++y) {
        for (int x = 0; x < label->width(); ++x) {
            const QRgb drawn = shot.pixel(at + QPoint(x, y));
            ASSERT_EQ(drawn, shot.pixel(ref + QPoint(x, y))) << "at " << x << ", " << y;
            if (y >= 30)
                glyphPixels += qGray(drawn) < 200;
        }
    }
    EXPECT_GT(glyphPixels, 0) << "the second line reaches below the strip";
}

TEST_F(LookTest, BorderIsDrawnAboveAFullSizeSubview)
{
    View box(QRectF(0, 0, 60, 40));
    box.setBorderColor(QColor(230, 30, 30));
    box.setBorderWidth(1);
    auto *inner = new View(QRectF(0, 0, 60, 40));
    inner->setBackgroundColor(QColor(50, 50, 50));
    box.addSubview(inner);
    // Added later, still under the border.
    auto *late = new View(QRectF(0, 0, 60, 40), &box);
    late->setBackgroundColor(QColor(60, 60, 60));
    late->show();
    flush();

    const QImage shot = grab(&box);
    for (QPoint p : {QPoint(30, 0), QPoint(30, 39), QPoint(0, 20), QPoint(59, 20)})
        EXPECT_EQ(QColor(shot.pixel(p)), QColor(230, 30, 30)) << p.x() << ", " << p.y();
    EXPECT_EQ(QColor(shot.pixel(30, 20)), QColor(60, 60, 60));
}

TEST_F(LookTest, RoundedClippingIsAntiAliased)
{
    View host(QRectF(0, 0, 200, 50));
    auto *pill = new View(QRectF(10, 10, 160, 30));
    pill->setCornerRadius(15);
    pill->setClipsToBounds(true);
    auto *fill = new View(QRectF(0, 0, 160, 30));
    fill->setBackgroundColor(QColor(46, 148, 220));
    pill->addSubview(fill);
    host.addSubview(pill);
    flush();

    const QImage shot = grab(&host).convertToFormat(QImage::Format_ARGB32);
    int partial = 0, outside = 0;
    for (int y = 10; y < 40; ++y) {
        for (int x = 10; x < 25; ++x) {
            const int a = qAlpha(shot.pixel(x, y));
            partial += a > 0 && a < 255;
            outside += a == 0;
        }
    }
    EXPECT_GT(partial, 10) << "edge pixels are partly covered";
    EXPECT_GT(outside, 0) << "the corner is cut";
    EXPECT_EQ(qAlpha(shot.pixel(90, 25)), 255);
    EXPECT_EQ(QColor(shot.pixel(90, 25)), QColor(46, 148, 220));
}
