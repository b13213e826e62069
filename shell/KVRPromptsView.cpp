#include "shell/KVRPromptsView.h"

#include "shell/Adapter.h"

#include "platform/ui/Label.h"

KVRPromptsView::KVRPromptsView(const QRectF &, QWidget *parent)
    : platform::View(parent)
{
    createWindow();
}

void KVRPromptsView::createWindow()
{
    setFrame(QRectF(0, 0, Adapter::screenSize().width(), 40));
    setBackgroundColor(QColor(255, 238, 171));
    m_btn = new platform::Button(platform::ButtonType::Custom, this);
    m_btn->setFrame(bounds());
    m_btn->setTitleColor(QColor(67, 167, 229));
    m_btn->setFont(platform::systemFont(14));
    m_btn->addTarget([this](platform::Control *sender) { btnClick(static_cast<platform::Button *>(sender)); },
                     platform::TouchUpInside, this);
}

void KVRPromptsView::show(const QString &text, QWidget *view)
{
    if (view)
        platform::addSubview(view, this);
    m_btn->setTitle(text);
}

void KVRPromptsView::remove()
{
    removeFromSuperview();
}

void KVRPromptsView::btnClick(platform::Button *button)
{
    if (KVRPromptsViewDelegate *target = delegate())
        target->KVRPromptsViewBtnClick(this, button);
}

KVRPromptsViewDelegate *KVRPromptsView::delegate() const
{
    return m_delegate.get();
}

void KVRPromptsView::setDelegate(KVRPromptsViewDelegate *delegate)
{
    m_delegate.set(delegate);
}
