#pragma once

#include "components/share/ShareKit.h"
#include "platform/ui/View.h"

namespace components {

// The widget of the share sheet: a dimmed layer over the presenter's window with a white
// panel at the bottom, one round button per target and a cancel button. A tap on the dimmed
// part cancels as well.
class ShareSheet : public platform::View
{
    Q_OBJECT
public:
    ShareSheet(QWidget *presenter, const QList<ShareTarget> &targets);

    QList<ShareTarget> targets() const { return m_targets; }
    // Taps (also used by tests).
    void pick(ShareTarget target) { emit picked(target); }
    void cancel() { emit cancelled(); }

    static constexpr int kTileHeight = 92;
    static constexpr int kTitleHeight = 40;
    static constexpr int kCancelHeight = 50;
    static constexpr int kColumns = 4;

signals:
    void picked(ShareTarget target);
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void layoutSubviews() override;

private:
    QWidget *m_host = nullptr;
    QList<ShareTarget> m_targets;
    platform::View *m_panel = nullptr;
    QList<QWidget *> m_tiles;
    QWidget *m_cancel = nullptr;
};

} // namespace components
