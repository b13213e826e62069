#pragma once

#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace platform {
class ScrollView;
}

class KVRSegmentedControl;

class KVRSegmentedControlDelegate
{
public:
    virtual ~KVRSegmentedControlDelegate() = default;
    virtual void hySegmentedControlSelectAtIndex(qint64 index, KVRSegmentedControl *segmented) = 0;
};

// A 40-point bar of text segments that scrolls sideways when they do not fit, marks the
// selected segment with a sliding blue line and reports every selection to its delegate.
class KVRSegmentedControl : public platform::View
{
    Q_OBJECT
public:
    explicit KVRSegmentedControl(const QRectF &frame = QRectF(), QWidget *parent = nullptr);
    // Builds the bar; the first segment starts selected and the delegate is not told.
    KVRSegmentedControl(qreal x, qreal y, qreal width, const QStringList &titles, qreal titleFont, bool isSegmentation,
                        qreal btnWidth, KVRSegmentedControlDelegate *delegate, QWidget *parent = nullptr);

    // The action of every segment on touch-up-inside.
    void segmentedControlChange(platform::Button *button);
    // Selects segment k as a tap would; past the last segment (or negative) it shows the
    // "index 超出范围" alert and selects nothing.
    void changeSegmentedControlWithIndex(qint64 k);

    KVRSegmentedControlDelegate *delegate() const;
    void setDelegate(KVRSegmentedControlDelegate *delegate);
    platform::ScrollView *scrollView() const { return m_scrollView; }
    void setScrollView(platform::ScrollView *view) { m_scrollView = view; }
    QList<platform::Button *> array4Btn() const { return m_array4Btn; }
    void setArray4Btn(const QList<platform::Button *> &buttons) { m_array4Btn = buttons; }
    platform::View *bottomLineView() const { return m_bottomLineView; }
    void setBottomLineView(platform::View *view) { m_bottomLineView = view; }

    // Geometry of the bar: the width of each of n segments on a bar of the given width.
    static qreal segmentWidth(qreal width, int n, qreal minimumWidth);
    // The content offset for selecting segment i whose button starts at buttonX; nothing when
    // the bar does not scroll (fewer than five segments).
    static std::optional<qreal> contentOffsetFor(int i, int n, qreal minimumWidth, qreal buttonX);

    static constexpr int kScrollMs = 300;
    static constexpr int kLineMs = 200;
    static constexpr int kTagBase = 1000;

private:
    void build(const QStringList &titles, qreal titleFont, bool isSegmentation);

    qreal m_minimumWidth = 0;
    platform::WeakDelegate<KVRSegmentedControlDelegate> m_delegate;
    platform::ScrollView *m_scrollView = nullptr;
    QList<platform::Button *> m_array4Btn;
    platform::View *m_bottomLineView = nullptr;
};
