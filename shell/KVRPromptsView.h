#pragma once

#include "platform/foundation/WeakDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <QPointer>

class KVRPromptsView;

class KVRPromptsViewDelegate
{
public:
    virtual ~KVRPromptsViewDelegate() = default;
    virtual void KVRPromptsViewBtnClick(KVRPromptsView *view, platform::Button *button) = 0;
};

// The full-width notice bar (no network, service notices): 40 points high, pale yellow, its
// text in blue on a button that covers the whole bar.
class KVRPromptsView : public platform::View
{
    Q_OBJECT
public:
    // The bar is built whatever frame it is given.
    explicit KVRPromptsView(const QRectF &frame = QRectF(), QWidget *parent = nullptr);

    void createWindow();
    // Adds the bar to the view with the text.
    void show(const QString &text, QWidget *view);
    // Takes the bar out of its view.
    void remove();
    void btnClick(platform::Button *button);

    KVRPromptsViewDelegate *delegate() const;
    void setDelegate(KVRPromptsViewDelegate *delegate);
    platform::Button *btn() const { return m_btn; }
    void setBtn(platform::Button *button) { m_btn = button; }

private:
    platform::WeakDelegate<KVRPromptsViewDelegate> m_delegate;
    platform::Button *m_btn = nullptr;
};
