#include "platform/overlays/ProgressDisplay.h"

#include "platform/overlays/ActivityIndicatorView.h"
#include "platform/overlays/OverlayHost.h"

#include "platform/ui/Animation.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace platform {

namespace {

constexpr char kSpinnerProperty[] = "platform.progressDisplay.spinner";
constexpr qreal kMinBox = 100;
constexpr qreal kMaxTextWidth = 220;
constexpr qreal kPadding = 16;
constexpr qreal kMark = 28;

QPointer<ProgressDisplay> &shownMessage()
{
    static QPointer<ProgressDisplay> message;
    return message;
}

QFont textFont()
{
    QFont f;
    f.setPixelSize(15);
    return f;
}

QRectF textBounds(const QString &text)
{
    if (text.isEmpty())
        return {};
    return QFontMetricsF(textFont())
        .boundingRect(QRectF(0, 0, kMaxTextWidth, 1000), Qt::AlignHCenter | Qt::TextWordWrap, text);
}

} // namespace

ProgressDisplay::ProgressDisplay(Mode mode, QWidget *host)
    : View(host)
    , m_mode(mode)
{
    // Fades draw with the painter's opacity: a graphics effect would draw the display and its
    // wheel off screen on every frame of the fade.
    setPaintsOwnAlpha(true);
    if (m_mode == Mode::Spinner) {
        m_wheel = new ActivityIndicatorView(this);
        m_wheel->startAnimating();
    } else {
        setUserInteractionEnabled(false);
    }
    host->installEventFilter(this);
}

ProgressDisplay *ProgressDisplay::spinnerOf(QWidget *view)
{
    if (!view)
        return nullptr;
    auto *shown = qobject_cast<ProgressDisplay *>(view->property(kSpinnerProperty).value<QObject *>());
    return shown && !shown->m_hiding ? shown : nullptr;
}

ProgressDisplay *ProgressDisplay::showSpinner(QWidget *view, bool animated, const QString &text)
{
    if (!view)
        return nullptr;
    if (ProgressDisplay *shown = spinnerOf(view)) {
        shown->setText(text);
        shown->raise();
        return shown;
    }
    auto *display = new ProgressDisplay(Mode::Spinner, view);
    view->setProperty(kSpinnerProperty, QVariant::fromValue<QObject *>(display));
    display->m_text = text;
    display->place();
    display->show();
    display->raise();
    if (animated) {
        display->setAlpha(0);
        display->fadeTo(1, kFadeMs, {});
    }
    return display;
}

bool ProgressDisplay::hideSpinner(QWidget *view, bool animated)
{
    ProgressDisplay *shown = spinnerOf(view);
    if (!shown)
        return false;
    view->setProperty(kSpinnerProperty, QVariant());
    shown->dismiss(animated);
    return true;
}

ProgressDisplay *ProgressDisplay::showSuccess(const QString &text, QWidget *host)
{
    return showMessage(Mode::Success, text, host);
}

ProgressDisplay *ProgressDisplay::showError(const QString &text, QWidget *host)
{
    return showMessage(Mode::Error, text, host);
}

ProgressDisplay *ProgressDisplay::currentMessage()
{
    ProgressDisplay *shown = shownMessage();
    return shown && !shown->m_hiding ? shown : nullptr;
}

int ProgressDisplay::displayDurationMs(const QString &text)
{
    return std::clamp(500 + int(text.size()) * 60, 1500, 5000);
}

ProgressDisplay *ProgressDisplay::showMessage(Mode mode, const QString &text, QWidget *host)
{
    if (!host)
        host = overlayHost();
    if (!host)
        return nullptr;
    if (ProgressDisplay *previous = shownMessage())
        previous->dismiss(false);
    auto *display = new ProgressDisplay(mode, host);
    shownMessage() = display;
    display->m_text = text;
    display->place();
    display->show();
    display->raise();
    QPointer<ProgressDisplay> guard(display);
    Scheduler::shared().after(
        displayDurationMs(text),
        [guard] {
            if (guard && !guard->m_hiding)
                guard->dismiss(true);
        },
        display);
    return display;
}

void ProgressDisplay::setText(const QString &text)
{
    m_text = text;
    place();
    update();
}

QRectF ProgressDisplay::boxRect() const
{
    const QRectF t = textBounds(m_text);
    const qreal markHeight = m_mode == Mode::Spinner ? ActivityIndicatorView::kSide : kMark;
    qreal w = std::max(kMinBox, t.width() + 2 * kPadding);
    qreal h = m_text.isEmpty() ? kMinBox : std::max(kMinBox, kPadding * 2 + markHeight + 10 + t.height());
    if (m_mode != Mode::Spinner && m_text.isEmpty())
        w = h = 70; // the mark alone
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

void ProgressDisplay::place()
{
    QWidget *host = parentWidget();
    if (!host)
        return;
    if (m_mode == Mode::Spinner) {
        setFrame(QRectF(QPointF(0, 0), QSizeF(host->size())));
    } else {
        // Only as large as the box, so touches around it reach the screen.
        const QRectF t = textBounds(m_text);
        const qreal w = m_text.isEmpty() ? 70 : std::max(kMinBox, t.width() + 2 * kPadding);
        const qreal h = m_text.isEmpty() ? 70 : std::max(kMinBox, kPadding * 2 + kMark + 10 + t.height());
        setFrame(QRectF((host->width() - w) / 2, (host->height() - h) / 2, w, h));
    }
    layoutSubviews();
}

void ProgressDisplay::layoutSubviews()
{
    if (!m_wheel)
        return;
    const QRectF box = boxRect();
    const qreal side = ActivityIndicatorView::kSide;
    const qreal top = m_text.isEmpty() ? box.center().y() - side / 2 : box.top() + kPadding;
    m_wheel->setFrame(QRectF(box.center().x() - side / 2, top, side, side));
}

bool ProgressDisplay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return View::eventFilter(watched, event);
}

void ProgressDisplay::fadeTo(qreal target, int ms, std::function<void()> done)
{
    QPointer<ProgressDisplay> self(this);
    Animation::animate(
        ms, [&] { setAlpha(target); },
        [self, done](bool) {
            if (self && done)
                done();
        });
}

void ProgressDisplay::dismiss(bool animated)
{
    if (m_hiding)
        return;
    m_hiding = true;
    // Going away, it no longer stands between the finger and what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_wheel)
        m_wheel->stopAnimating();
    if (QWidget *host = parentWidget(); host && host->property(kSpinnerProperty).value<QObject *>() == this)
        host->setProperty(kSpinnerProperty, QVariant());
    auto finish = [this] {
        hide();
        deleteLater();
    };
    if (animated)
        fadeTo(0, kFadeMs, finish);
    else
        finish();
}

void ProgressDisplay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(paintedAlpha());
    const QRectF box = boxRect();
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    p.fillPath(path, QColor(0, 0, 0, 204));

    const QRectF t = textBounds(m_text);
    const qreal markHeight = m_mode == Mode::Spinner ? ActivityIndicatorView::kSide : kMark;
    const qreal markTop = m_text.isEmpty() ? box.center().y() - markHeight / 2 : box.top() + kPadding;
    if (m_mode != Mode::Spinner) {
        const QRectF mark(box.center().x() - kMark / 2, markTop, kMark, kMark);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (m_mode == Mode::Success) {
            QPolygonF tick;
            tick << QPointF(mark.left() + 2, mark.center().y()) << QPointF(mark.left() + kMark * 0.4, mark.bottom() - 4)
                 << QPointF(mark.right() - 1, mark.top() + 4);
            p.drawPolyline(tick);
        } else {
            p.drawLine(mark.topLeft() + QPointF(4, 4), mark.bottomRight() - QPointF(4, 4));
            p.drawLine(mark.topRight() + QPointF(-4, 4), mark.bottomLeft() + QPointF(4, -4));
        }
    }
    if (!m_text.isEmpty()) {
        p.setPen(Qt::white);
        p.setFont(textFont());
        const QRectF area(box.center().x() - t.width() / 2, markTop + markHeight + 10, t.width(), t.height());
        p.drawText(area, Qt::AlignHCenter | Qt::TextWordWrap, m_text);
    }
}

} // namespace platform
