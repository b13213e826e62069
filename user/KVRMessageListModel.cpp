#include "user/KVRMessageListModel.h"

#include "service/AppSettings.h"
#include "service/KVRMessageStore.h"
#include "service/ReplyValue.h"

#include <algorithm>

void KVRMessageListModel::reload()
{
    setRecords(KVRMessageStore::messages());
}

void KVRMessageListModel::setRecords(const QVariantList &records)
{
    m_records = records;
    m_rows.clear();
    for (int i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).typeId() == QMetaType::QVariantMap)
            m_rows.append(i);
    }
}

QVariantMap KVRMessageListModel::message(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    return m_records.at(m_rows.at(row)).toMap();
}

QString KVRMessageListModel::title(int row) const
{
    return ReplyValue::text(message(row).value(QStringLiteral("title"))).value_or(QString());
}

QString KVRMessageListModel::content(int row) const
{
    return ReplyValue::text(message(row).value(QStringLiteral("content"))).value_or(QString());
}

bool KVRMessageListModel::isUnread(int row) const
{
    return KVRMessageStore::isUnread(message(row));
}

std::optional<QVariantMap> KVRMessageListModel::open(int row)
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    QVariantMap shown = message(row);
    if (KVRMessageStore::isUnread(shown)) {
        shown.insert(QString::fromLatin1(KVRMessageStore::kIsExamine), QString::fromLatin1(KVRMessageStore::kRead));
        // Messages stored since the list was read (while nobody told it) are written back too.
        const QVariantList stored = KVRMessageStore::messages();
        if (stored.size() > m_records.size() && std::equal(m_records.cbegin(), m_records.cend(), stored.cbegin())) {
            const int index = m_rows.at(row);
            setRecords(stored);
            row = int(m_rows.indexOf(index));
        }
        m_records[m_rows.at(row)] = shown;
        // A failed write leaves the mark in the list shown here.
        KVRMessageStore::write(m_records);
        AppSettings::setNewsPage(AppSettings::newsPage() - 1);
    } else {
        const bool allRead = std::all_of(m_rows.cbegin(), m_rows.cend(),
                                         [this](int index) { return KVRMessageStore::isRead(m_records.at(index)); });
        if (allRead)
            AppSettings::setNewsPage(0);
    }
    return shown;
}

KVRMessageListModel::DateAndTime KVRMessageListModel::splitCreateTime(const QVariant &createtime)
{
    const QString text = ReplyValue::text(createtime).value_or(QString());
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return {pieces.value(0), pieces.value(1)};
}

bool KVRMessageListModel::tabDotShouldHide()
{
    return AppSettings::newsPage() <= 0;
}
