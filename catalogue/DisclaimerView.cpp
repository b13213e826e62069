/*
 * Builds the first-run disclaimer cover: a dim, screen-sized view holding a white box with a
 * title, an accent line, an empty page area and a two-button bar whose taps go to a weakly held
 * delegate. Showing attaches the cover to the window's overlay parent and fades it in. The web
 * page is built later by loadPage(), either directly or after the window's next update request,
 * caught by an event filter and then delayed by 16 ms. Removal fades the cover out, then deletes
 * the web view and the cover itself; m_removing makes it run once and keeps loadPage() from
 * building the page afterwards.
 */
#include "catalogue/DisclaimerView.h"

#include "catalogue/InformationPage.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/Window.h"

#include <QEvent>

namespace {

const QColor kAccent(46, 148, 220);
const QColor kGrey238(238, 238, 238);

} // namespace

DisclaimerView::DisclaimerView(QWidget *parent)
    : platform::View(parent)
{
    const QRectF screen = platform::screenBounds();
    setFrame(QRectF(0, 0, screen.width(), screen.height()));
    setBackgroundColor(QColor(0, 0, 0, 102));
    setContentView();
}

DisclaimerView::~DisclaimerView() = default;

void DisclaimerView::setWebViewFactory(WebViewFactory factory)
{
    InformationPage::setWebViewFactory(std::move(factory));
}

QUrl DisclaimerView::disclaimerAddress()
{
    return InformationPage::address(InformationPage::kDisclaimerPage);
}

void DisclaimerView::setContentView()
{
    const QRectF screen = platform::screenBounds();
    const qreal W = screen.width();
    const qreal H = screen.height();
    // The box is inset 20 on each side and spans H/5 to 4H/5. On a 375×667 screen it is 335 wide
    // and about 400 tall, starting at y≈133.
    auto *box = new platform::View(QRectF(20, H / 5, W - 40, 3 * H / 5), this);
    box->setBackgroundColor(Qt::white);
    box->setCornerRadius(3);
    box->setClipsToBounds(true);
    box->setBorderWidth(0.5);
    box->setBorderColor(QColor(10, 10, 10));
    m_contentView = box;
    const qreal bw = box->bounds().width();
    const qreal bh = box->bounds().height();

    auto *title = new platform::Label(QRectF(0, 0, bw, 50), box);
    title->setText(QStringLiteral("免责声明"));
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setFont(platform::systemFont(18));
    title->setTextColor(kAccent);
    auto *line = new platform::View(QRectF(0, 50, bw, 2), box);
    line->setBackgroundColor(kAccent);

    // The page area sits below the 50-high title and the 2-high line (y 52) and is bh−100 tall.
    // With bh=400 it runs from 52 to 352, a 1-high rule follows, and the bar gets the remaining
    // 47.
    m_pageArea = new platform::View(QRectF(0, 52, bw, bh - 100), box);
    auto *under = new platform::View(QRectF(0, 52 + bh - 100, bw, 1), box);
    under->setBackgroundColor(kGrey238);

    const qreal barTop = 52 + bh - 100 + 1;
    auto *bar = new platform::View(QRectF(0, barTop, bw, bh - barTop), box);
    const qreal half = bw / 2;
    // Refuse takes the left half, a 1-wide divider sits at `half`, and agree takes half−1, so the
    // three add up to the box width.
    m_refuse = new platform::Button(QRectF(0, 0, half, bar->bounds().height()), bar);
    m_refuse->setTitle(QStringLiteral("拒绝"));
    m_refuse->setTitleColor(Qt::black);
    m_refuse->setFont(platform::systemFont(16));
    m_refuse->addTarget([this](platform::Control *) { RefuseClick(m_refuse); }, platform::TouchUpInside, this);
    auto *divider = new platform::View(QRectF(half, 0, 1, bar->bounds().height()), bar);
    divider->setBackgroundColor(kGrey238);
    m_agree = new platform::Button(QRectF(half + 1, 0, half - 1, bar->bounds().height()), bar);
    m_agree->setTitle(QStringLiteral("同意"));
    m_agree->setTitleColor(Qt::black);
    m_agree->setFont(platform::systemFont(16));
    m_agree->addTarget([this](platform::Control *) { AgreeClick(m_agree); }, platform::TouchUpInside, this);
}

void DisclaimerView::RefuseClick(platform::Button *button)
{
    // The delegate is held weakly; if it is gone, the tap does nothing.
    if (DisclaimerViewDelegate *target = m_delegate.get())
        target->DisclaimerViewWithRefuseClick(this, button);
}

void DisclaimerView::AgreeClick(platform::Button *button)
{
    if (DisclaimerViewDelegate *target = m_delegate.get())
        target->DisclaimerViewWithAgreeClick(this, button);
}

bool DisclaimerView::showDisclaimerViewWithView(QWidget *view)
{
    // The view must belong to a platform::Window and be visible within it; otherwise the cover is
    // never added.
    auto *window = view ? qobject_cast<platform::Window *>(view->window()) : nullptr;
    if (!window || !view->isVisibleTo(window))
        return false;
    QWidget *host = window->overlayParent();
    // Resizes the cover from the screen-sized frame set in the constructor to the overlay parent's
    // size.
    setFrame(QRectF(QPointF(0, 0), QSizeF(host->size())));
    platform::addSubview(host, this);
    raise();
    show();
    // Alpha is set to 0 before animating, so the fade runs from transparent to opaque over
    // kFadeMs.
    setAlpha(0);
    platform::Animation::animate(kFadeMs, [this] { setAlpha(1); });
    return true;
}

void DisclaimerView::loadPage()
{
    // The page is built at most once, never once removal has started, and not while the cover is
    // hidden.
    if (m_webView || m_removing || !isVisible())
        return;
    m_webView = InformationPage::makeWebView(m_pageArea, disclaimerAddress());
    m_webView->setGeometry(m_pageArea->rect());
    m_webView->show();
}

void DisclaimerView::loadPageAfterNextFrame()
{
    QWidget *top = window();
    // Nothing is watched if the page already exists, a watch is pending, or there is no top-level
    // widget.
    if (m_webView || m_frameWatched || !top)
        return;
    m_frameWatched = top;
    top->installEventFilter(this);
    // Asks for a repaint so an UpdateRequest arrives even when nothing else changes.
    top->update();
}

bool DisclaimerView::eventFilter(QObject *watched, QEvent *event)
{
    // The window draws all it has to in its update request; the page is built a frame's time
    // later, once that frame is on screen and what was queued meanwhile has run.
    if (watched == m_frameWatched && event->type() == QEvent::UpdateRequest) {
        // The filter comes off at the first update request, so each watch yields one delayed load.
        m_frameWatched->removeEventFilter(this);
        platform::Scheduler::shared().after(
            16, [this] { loadPage(); }, this);
    }
    // The event is always passed on to the base filter; this filter never consumes it.
    return platform::View::eventFilter(watched, event);
}

void DisclaimerView::removeDisclaimerView()
{
    if (m_removing)
        return;
    m_removing = true;
    // The completion runs after the fade; the QPointer lets it do nothing if the cover was
    // destroyed meanwhile.
    QPointer<DisclaimerView> self(this);
    platform::Animation::animate(
        kFadeMs, [this] { setAlpha(0); },
        [self](bool) {
            if (!self)
                return;
            // Deleting a null QPointer is a no-op, so this also holds when the page was never
            // built.
            delete self->m_webView;
            platform::removeFromSuperview(self);
            self->deleteLater();
        });
}
