#include "user/MessageListModel.h"

#include "service/AppSettings.h"
#include "service/MessageStore.h"
#include "service/ReplyValue.h"
#include "shell/MessageWriter.h"

#include <algorithm>

MessageListModel::MessageListModel(QObject *parent)
    : QObject(parent)
{}

void MessageListModel::reload()
{
    setRecords(MessageStore::messages());
    emit changed();
}

void MessageListModel::setRecords(const QVariantList &records)
{
    m_records = records;
    m_rows.clear();
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).typeId() == QMetaType::QVariantMap)
            m_rows.append(i);
    }
}

QVariantMap MessageListModel::message(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_records.at(m_rows.at(row)).toMap();
}

QString MessageListModel::title(int row) const
{
    return ReplyValue::text(message(row).value(QStringLiteral("title"))).value_or(QString());
}

QString MessageListModel::content(int row) const
{
    return ReplyValue::text(message(row).value(QStringLiteral("content"))).value_or(QString());
}

bool MessageListModel::isUnread(int row) const
{
    return MessageStore::isUnread(message(row));
}

std::optional<QVariantMap> MessageListModel::open(int row)
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    QVariantMap shown = message(row);
    if (MessageStore::isUnread(shown)) {
        shown.insert(QString::fromLatin1(MessageStore::kIsExamine), QString::fromLatin1(MessageStore::kRead));
        // Messages stored since the list was read (while nobody told it) are listed and written
        // back too (the store answers from memory while the file is the one it wrote).
        const QVariantList stored = MessageStore::messages();
        if (stored.size() > m_records.size() && std::equal(m_records.cbegin(), m_records.cend(), stored.cbegin())) {
            const int index = m_rows.at(row);
            setRecords(stored);
            row = int(m_rows.indexOf(index));
        }
        const QVariantList listed = m_records;
        const int index = m_rows.at(row);
        m_records[index] = shown;
        // Written on the messages' queue, after every message stored before it: the file then
        // holds the list shown here or more, or, when the oldest messages went meanwhile, the
        // message further up. A failed write leaves the mark in the list shown here.
        MessageWriter::shared().update([listed, index, shown](QVariantList file) {
            if (file.size() >= listed.size() && std::equal(listed.cbegin(), listed.cend(), file.cbegin())) {
                file[index] = shown;
            } else if (const qsizetype at = file.indexOf(listed.at(index)); at >= 0) {
                file[at] = shown;
            } else {
                file = listed;
                file[index] = shown;
            }
            return file;
        });
        AppSettings::setNewsPage(AppSettings::newsPage() - 1);
    } else {
        const bool allRead = std::all_of(m_rows.cbegin(), m_rows.cend(),
                                         [this](int index) { return MessageStore::isRead(m_records.at(index)); });
        if (allRead)
            AppSettings::setNewsPage(0);
    }
    emit changed();
    return shown;
}

MessageListModel::DateAndTime MessageListModel::splitCreateTime(const QVariant &createtime)
{
    const QString text = ReplyValue::text(createtime).value_or(QString());
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return {pieces.value(0), pieces.value(1)};
}

bool MessageListModel::tabDotShouldHide()
{
    return AppSettings::newsPage() <= 0;
}

void MessageListModel::messageShown()
{
    if (tabDotShouldHide())
        emit noneUnread();
}
