#include "shell/KVRpromptsView.h"

#include "shell/Adapter.h"

#include "platform/ui/Label.h"

KVRpromptsView::KVRpromptsView(const QRectF &, QWidget *parent)
    : platform::View(parent)
{
    createWindow();
}

void KVRpromptsView::createWindow()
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

void KVRpromptsView::show(const QString &text, QWidget *view)
{
    if (view)
        platform::addSubview(view, this);
    m_btn->setTitle(text);
}

void KVRpromptsView::remove()
{
    removeFromSuperview();
}

void KVRpromptsView::btnClick(platform::Button *button)
{
    if (KVRpromptsViewDelegate *target = delegate())
        target->KVRpromptsViewBtnClick(this, button);
}

KVRpromptsViewDelegate *KVRpromptsView::delegate() const
{
    return m_delegate.get();
}

void KVRpromptsView::setDelegate(KVRpromptsViewDelegate *delegate)
{
    m_delegate.set(delegate);
}
