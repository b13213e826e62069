#include "user/SystemMessageDetailViewController.h"

#include "service/ReplyValue.h"

namespace {

const QColor kTimeGrey(138, 138, 138);
constexpr qreal kMargin = 15;
constexpr qreal kTimeHeight = 30;

} // namespace

SystemMessageDetailViewController::SystemMessageDetailViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

void SystemMessageDetailViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    const QRectF bounds = view()->bounds();
    const qreal half = (bounds.width() - 2 * kMargin) / 2;

    m_timeOne = new platform::Label(QRectF(kMargin, 10, half, kTimeHeight), view());
    m_timeTwo = new platform::Label(QRectF(kMargin + half, 10, half, kTimeHeight), view());
    m_timeTwo->setTextAlignment(platform::TextAlignment::Right);
    m_timeTwo->setAutoresizingMask(platform::FlexibleLeftMargin);
    for (platform::Label *label : {m_timeOne.data(), m_timeTwo.data()}) {
        label->setFont(platform::systemFont(14));
        label->setTextColor(kTimeGrey);
    }

    const qreal top = 10 + kTimeHeight + 5;
    m_textView = new platform::TextView(
        QRectF(kMargin - 5, top, bounds.width() - 2 * (kMargin - 5), bounds.height() - top), view());
    m_textView->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_textView->setEditable(false);

    viewSubmitS();
}

void SystemMessageDetailViewController::viewSubmitS()
{
    setTitle(ReplyValue::text(m_dicData.value(QStringLiteral("title"))).value_or(QString()));
    if (m_textView) {
        m_textView->setFont(platform::systemFont(17));
        m_textView->setText(ReplyValue::text(m_dicData.value(QStringLiteral("content"))).value_or(QString()));
    }
    const MessageListModel::DateAndTime when
        = MessageListModel::splitCreateTime(m_dicData.value(QStringLiteral("createtime")));
    if (m_timeOne)
        m_timeOne->setText(when.date);
    if (m_timeTwo)
        m_timeTwo->setText(when.time);

    if (m_listModel)
        m_listModel->messageShown();
}
