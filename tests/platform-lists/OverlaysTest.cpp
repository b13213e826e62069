#include "platform/overlays/ActivityIndicatorView.h"
#include "platform/overlays/AlertView.h"
#include "platform/overlays/ProgressDisplay.h"
#include "platform/overlays/RingProgressView.h"
#include "platform/ui/Scheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace platform;

namespace {

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A phone-sized window for the overlays to sit on.
struct Window
{
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    Window()
    {
        widget->resize(375, 667);
        widget->show();
    }
    QWidget *get() const { return widget.get(); }
};

void tap(QWidget *w, QPointF at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
}

struct RecordingDelegate : AlertViewDelegate
{
    std::vector<std::pair<AlertView *, int>> calls;
    void clickedButtonAtIndex(AlertView *alert, int index) override { calls.emplace_back(alert, index); }
};

struct ObjectDelegate : QObject, AlertViewDelegate
{
    int calls = 0;
    void clickedButtonAtIndex(AlertView *, int) override { ++calls; }
};

TEST(Alert, ReportsTheIndexOfTheTappedButton)
{
    struct Case
    {
        QString cancel;
        QStringList others;
        QString tapped;
        int index;
    } cases[] = {
        {"ok", {}, "ok", 0}, // the segmented bar's single button
        {"取消", {"确定"}, "取消", 0}, // two side by side, cancel first
        {"取消", {"确定"}, "确定", 1},
        {"取消", {"A", "B", "C"}, "C", 3}, // a column; cancel drawn last, still index 0
        {"取消", {"A", "B", "C"}, "取消", 0},
        {QString(), {"A", "B"}, "B", 1}, // no cancel: the others count from 0
    };
    Window window;
    for (const Case &c : cases) {
        RecordingDelegate delegate;
        QPointer<AlertView> alert = new AlertView("提示", "message", &delegate, c.cancel, c.others);
        int handled = -1;
        alert->clickedHandler = [&](int i) { handled = i; };
        alert->show(window.get());
        ASSERT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->cancelButtonIndex(), c.cancel.isNull() ? -1 : 0);

        int target = -1;
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            if (alert->buttonTitleAtIndex(i) == c.tapped)
                target = i;
        ASSERT_GE(target, 0);
        tap(alert, alert->buttonRect(target).center());

        ASSERT_EQ(delegate.calls.size(), 1u) << c.tapped.toStdString();
        EXPECT_EQ(delegate.calls[0].second, c.index) << c.tapped.toStdString();
        EXPECT_EQ(handled, c.index);
        flushDeletes();
        EXPECT_TRUE(alert.isNull()) << "the alert goes away after a button";
    }
}

TEST(Alert, ButtonsDoNotOverlapAndTapsElsewhereAreIgnored)
{
    Window window;
    RecordingDelegate delegate;
    auto *alert = new AlertView("提示", "", &delegate, "取消", {"A", "B"});
    alert->addButtonWithTitle("D");
    alert->show(window.get());
    const QRectF box = alert->boxRect();
    for (int i = 0; i < alert->numberOfButtons(); ++i) {
        EXPECT_TRUE(box.contains(alert->buttonRect(i))) << i;
        for (int j = i + 1; j < alert->numberOfButtons(); ++j)
            EXPECT_FALSE(alert->buttonRect(i).intersects(alert->buttonRect(j))) << i << "," << j;
    }
    tap(alert, {5, 5}); // the dimmed backdrop
    tap(alert, box.topLeft() + QPointF(20, 10)); // the title
    EXPECT_TRUE(delegate.calls.empty());
    EXPECT_TRUE(alert->isShown());
    // A press that leaves its button before the release is no tap.
    QTest::mousePress(alert, Qt::LeftButton, {}, alert->buttonRect(1).center().toPoint());
    QTest::mouseRelease(alert, Qt::LeftButton, {}, alert->buttonRect(2).center().toPoint());
    EXPECT_TRUE(delegate.calls.empty());
    tap(alert, alert->buttonRect(3).center());
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].second, 3);
}

TEST(Alert, ADelegateThatWentAwayIsNotCalled)
{
    Window window;
    auto *delegate = new ObjectDelegate;
    QPointer<AlertView> alert = new AlertView("提示", "", delegate, "ok");
    alert->show(window.get());
    delete delegate; // the screen closed while its alert was up
    tap(alert, alert->buttonRect(0).center());
    flushDeletes();
    EXPECT_TRUE(alert.isNull());
}

TEST(ProgressMessages, HideAfterTheirDelayOnTheClock)
{
    VirtualClock clock;
    Window window;
    struct Case
    {
        bool success;
        QString text;
    } cases[] = {{true, "删除成功!"}, {false, "请选择视频!"}, {false, ""}, {true, QString(80, QChar(u'长'))}};
    for (const Case &c : cases) {
        QPointer<ProgressDisplay> shown = c.success ? ProgressDisplay::showSuccess(c.text, window.get())
                                                    : ProgressDisplay::showError(c.text, window.get());
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->mode(), c.success ? ProgressDisplay::Mode::Success : ProgressDisplay::Mode::Error);
        EXPECT_EQ(ProgressDisplay::currentMessage(), shown.data());
        const int delay = ProgressDisplay::displayDurationMs(c.text);
        EXPECT_GE(delay, 1500);
        EXPECT_LE(delay, 5000);
        clock.advance(delay - 1);
        EXPECT_TRUE(shown && shown->isVisible()) << c.text.toStdString();
        clock.advance(1 + ProgressDisplay::kFadeMs + 50);
        flushDeletes();
        EXPECT_TRUE(shown.isNull()) << c.text.toStdString();
        EXPECT_EQ(ProgressDisplay::currentMessage(), nullptr);
    }
}

TEST(ProgressMessages, ANewMessageReplacesTheShownOneAndEmptyTextShowsTheMarkOnly)
{
    VirtualClock clock;
    Window window;
    QPointer<ProgressDisplay> first = ProgressDisplay::showError("网络错误", window.get());
    clock.advance(1000);
    QPointer<ProgressDisplay> second = ProgressDisplay::showSuccess("", window.get());
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(second);
    EXPECT_LT(second->width(), 100) << "no text: a small box with the mark alone";
    // The first message's timer must not take the second one away early.
    clock.advance(ProgressDisplay::displayDurationMs("网络错误") - 1000 + 10);
    EXPECT_TRUE(second && second->isVisible());
    QPointer<ProgressDisplay> third = ProgressDisplay::showSuccess("一段较长的提示文字", window.get());
    EXPECT_GT(third->width(), second ? second->width() : 0);
    clock.advance(10000);
    flushDeletes();
    EXPECT_TRUE(third.isNull());
}

TEST(ProgressSpinner, OnePerViewUntilHidden)
{
    VirtualClock clock;
    Window window;
    QWidget screen(window.get());
    screen.setGeometry(0, 64, 375, 603);
    screen.show();

    QPointer<ProgressDisplay> spinner = ProgressDisplay::showSpinner(&screen, true);
    ASSERT_TRUE(spinner);
    EXPECT_EQ(ProgressDisplay::showSpinner(&screen, true, "加载中"), spinner.data());
    EXPECT_EQ(spinner->text(), "加载中");
    EXPECT_EQ(spinner->size(), screen.size()) << "it covers the screen and takes its touches";
    // Nothing hides it by time.
    auto *wheel = spinner->findChild<ActivityIndicatorView *>();
    ASSERT_TRUE(wheel);
    const int phase = wheel->phase();
    clock.advance(60000);
    EXPECT_TRUE(spinner && spinner->isVisible());
    EXPECT_NE(wheel->phase(), phase) << "the wheel turns on the clock";

    EXPECT_TRUE(ProgressDisplay::hideSpinner(&screen, true));
    EXPECT_FALSE(ProgressDisplay::hideSpinner(&screen, true)) << "already hidden";
    EXPECT_EQ(ProgressDisplay::spinnerOf(&screen), nullptr);
    // A new spinner may show while the old one fades out.
    QPointer<ProgressDisplay> next = ProgressDisplay::showSpinner(&screen, false);
    EXPECT_NE(next.data(), spinner.data());
    clock.advance(ProgressDisplay::kFadeMs + 50);
    flushDeletes();
    EXPECT_TRUE(spinner.isNull());
    EXPECT_TRUE(next && next->isVisible());
    EXPECT_TRUE(ProgressDisplay::hideSpinner(&screen, false));
    flushDeletes();
    EXPECT_TRUE(next.isNull());
    EXPECT_FALSE(ProgressDisplay::hideSpinner(nullptr, false));
}

TEST(RingProgress, ReportsEveryProgressClamped)
{
    RingProgressView ring(QRectF(0, 0, 50, 50));
    std::vector<qreal> notices;
    ring.progressChangedHandler = [&](RingProgressView *r, qreal p) {
        EXPECT_EQ(r, &ring);
        notices.push_back(p);
    };
    int signals_ = 0;
    QObject::connect(&ring, &RingProgressView::progressChanged, [&](qreal) { ++signals_; });
    const struct
    {
        qreal in, out;
    } cases[] = {{0, 0}, {0.05, 0.05}, {0.42, 0.42}, {0.42, 0.42}, {1, 1}, {2.0, 1}, {-0.5, 0}, {NAN, 0}};
    for (const auto &c : cases)
        ring.setProgress(c.in);
    ASSERT_EQ(notices.size(), std::size(cases)) << "an equal value is reported again";
    for (size_t i = 0; i < notices.size(); ++i)
        EXPECT_DOUBLE_EQ(notices[i], cases[i].out) << i;
    EXPECT_EQ(signals_, int(std::size(cases)));
    EXPECT_DOUBLE_EQ(ring.progress(), 0);
}

TEST(RingProgress, FillsWhileTouchedAndCentresItsView)
{
    RingProgressView ring(QRectF(0, 0, 50, 50));
    ring.show();
    std::vector<std::pair<bool, bool>> fills;
    ring.fillChangedHandler
        = [&](RingProgressView *, bool filled, bool animated) { fills.emplace_back(filled, animated); };
    QTest::mousePress(&ring, Qt::LeftButton, {}, QPoint(25, 25));
    EXPECT_TRUE(ring.filled());
    QTest::mouseRelease(&ring, Qt::LeftButton, {}, QPoint(25, 25));
    EXPECT_FALSE(ring.filled());
    ring.setFilled(false); // no change, no notice
    ring.setFilled(true);
    EXPECT_EQ(fills, (std::vector<std::pair<bool, bool>> {{true, true}, {false, true}, {true, false}}));

    ring.setFillOnTouch(false);
    fills.clear();
    QTest::mouseClick(&ring, Qt::LeftButton, {}, QPoint(25, 25));
    EXPECT_TRUE(fills.empty());

    auto *label = new QWidget;
    label->resize(40, 40);
    ring.setCentralView(label);
    EXPECT_EQ(label->parentWidget(), &ring);
    EXPECT_EQ(label->geometry(), QRect(5, 5, 40, 40));
}

} // namespace
