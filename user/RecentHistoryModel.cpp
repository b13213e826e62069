/*
 * Keeps the watch-history screen's records, read from the history property-list file, together
 * with edit mode and a selection by row. Reads and deletes run one after another on a shared
 * serial queue. Their results come back on the main thread through setRecords, and are skipped if
 * the model has been destroyed. Each write HistoryWriter finishes triggers a reload. A delete
 * leaves edit mode at once, then removes the selected records from the file as it stands: it
 * writes what remains, or deletes the file when nothing remains. Static helpers turn a stored
 * record into row texts or into what reopening the title needs.
 */
#include "user/RecentHistoryModel.h"

#include "playback/HistoryWriter.h"
#include "shell/ReplyGuard.h"

#include "service/FileManager.h"
#include "service/KVRNetInterface.h"
#include "service/KVRSharedManager.h"
#include "service/ReplyValue.h"
#include "service/VideoTypeModel.h"

#include "platform/foundation/PropertyList.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/SerialQueue.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cmath>

RecentHistoryModel::RecentHistoryModel(QObject *parent)
    : QObject(parent)
{
    // The title page writes its record on a background queue as it is left, often after the
    // screen has read the file on its way back: the list is read again when a write ends.
    connect(HistoryWriter::shared().notices(), &HistoryNotices::historyWritten, this, &RecentHistoryModel::reload);
}

// For 3725 seconds: hours 1, minutes 62 - 60 = 2, seconds 5, which gives "01:02:05". Hours are not
// capped, so 360000 seconds gives "100:00:00".
QString RecentHistoryModel::timeFormatted(qint64 seconds)
{
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 - hours * 60;
    return QString::asprintf("%02lld:%02lld:%02lld", hours, minutes, seconds % 60);
}

RecentHistoryModel::RowTexts RecentHistoryModel::rowTexts(const QVariantMap &record)
{
    RowTexts texts;
    texts.name = ReplyValue::text(record.value(QStringLiteral("Name"))).value_or(QString());
    // CurrentTime is stored in milliseconds. For example, 90500 becomes 90 seconds, shown as
    // "00:01:30".
    texts.time = timeFormatted(ReplyValue::integerValue(record.value(QStringLiteral("CurrentTime"))) / 1000);
    // A title whose TotalNum is exactly 1 shows no Tag; any other value shows it.
    if (ReplyValue::integerValue(record.value(QStringLiteral("TotalNum"))) != 1)
        texts.number = ReplyValue::text(record.value(QStringLiteral("Tag"))).value_or(QString());
    return texts;
}

RecentHistoryModel::Reopen RecentHistoryModel::reopen(const QVariantMap &record)
{
    Reopen out;
    auto model = std::make_shared<KVRVideoInfoModel>();
    auto category = std::make_shared<VideoTypeModel>();
    category->setDataVideoType(record.value(QStringLiteral("VideoType")).toMap());
    model->setVideoType(category);
    model->setThirdType(ReplyValue::text(record.value(QStringLiteral("thirdType"))));
    model->setMovieId(ReplyValue::text(record.value(QStringLiteral("movieId"))));
    model->setCanSave(ReplyValue::boolValue(record.value(QStringLiteral("CanSave"))));
    model->setName(ReplyValue::text(record.value(QStringLiteral("Name"))));
    out.model = std::move(model);

    // whichNum is stored counting from 1 and the index counts from 0, so whichNum 3 gives index 2.
    out.episodeIndex = ReplyValue::integerValue(record.value(QStringLiteral("whichNum"))) - 1;
    bool ok = false;
    const double time = record.value(QStringLiteral("CurrentTime")).toDouble(&ok);
    // Only a finite number well inside qint64's range is truncated, so 1234.9 gives 1234. A
    // non-number, an infinity or a huge value gives 0.
    out.timeMs = ok && std::isfinite(time) && std::abs(time) < 9.0e18 ? qint64(std::trunc(time)) : 0;
    out.picture = record.value(QStringLiteral("Picture")).toByteArray();
    return out;
}

bool RecentHistoryModel::sameEntry(const QVariant &a, const QVariant &b)
{
    const OptionalText id = ReplyValue::text(a.toMap().value(QStringLiteral("Id")));
    // Records without a text Id are matched by whole-value equality; records with one are matched
    // by Id alone.
    if (!id)
        return a == b;
    return ReplyValue::text(b.toMap().value(QStringLiteral("Id"))) == id;
}

QVariantList RecentHistoryModel::remainingAfterDelete(const QVariantList &inFile, const QVariantList &selected)
{
    QVariantList remaining = inFile;
    // Each selected record removes at most its first match. Duplicates in the file therefore lose
    // only as many copies as were selected.
    for (const QVariant &record : selected) {
        const auto at = std::find_if(remaining.begin(), remaining.end(),
                                     [&](const QVariant &stored) { return sameEntry(record, stored); });
        if (at != remaining.end())
            remaining.erase(at);
    }
    return remaining;
}

namespace {

// The screens' reads and deletes of the file, one after another off the main thread.
platform::SerialQueue &historyQueue()
{
    static platform::SerialQueue queue;
    return queue;
}

// The records the screen shows: the newest kMaximumRecords of the file (a file that holds more
// was not written by the title page, and the rest are never shown).
std::optional<QVariantList> readShown(const QString &path)
{
    // Takes at most kMaximumRecords from the head of the file. A failed read gives nothing.
    return platform::PropertyList::readListHead(path, HistoryWriter::kMaximumRecords);
}

} // namespace

void RecentHistoryModel::reload()
{
    // The guard lets the main-thread step skip a model destroyed while the read was still queued.
    QPointer<RecentHistoryModel> guard(this);
    historyQueue().enqueue([guard] {
        // A missing or unreadable file reads as an empty list.
        QVariantList records = readShown(HistoryWriter::historyPath()).value_or(QVariantList());
        platform::Scheduler::shared().runOnMain([guard, records = std::move(records)]() mutable {
            if (!guard)
                return;
            // Set only by a finished reload, never by a delete's result.
            guard->m_read = true;
            guard->setRecords(std::move(records));
        });
    });
}

void RecentHistoryModel::waitUntilIdle()
{
    historyQueue().waitUntilIdle();
}

void RecentHistoryModel::setRecords(QVariantList records)
{
    m_records = std::move(records);
    // Rows may have moved: a selection by row would now name other records.
    if (m_editing)
        resetSelection();
    emit recordsChanged();
}

void RecentHistoryModel::toggleEditing()
{
    m_editing = !m_editing;
    // Entering and leaving both start from an empty selection and the default titles.
    resetSelection();
    emit editStateChanged();
}

void RecentHistoryModel::leaveEditing()
{
    m_editing = false;
    resetSelection();
    emit editStateChanged();
}

QString RecentHistoryModel::editButtonTitle() const
{
    return m_editing ? QStringLiteral("取消") : QString();
}

void RecentHistoryModel::resetSelection()
{
    m_selection.clear();
    m_selectAll = false;
    m_selectAllTitle = QStringLiteral("全选");
    m_deleteTitle = QStringLiteral("删除");
}

void RecentHistoryModel::select(int row)
{
    // An out-of-range row is ignored, but the delete title is still refreshed and the change still
    // announced.
    if (row >= 0 && row < count())
        m_selection.insert(row);
    // With two rows selected this gives "删除(2)".
    m_deleteTitle = QStringLiteral("删除(%1)").arg(m_selection.size());
    emit editStateChanged();
}

void RecentHistoryModel::deselect(int row)
{
    m_selection.erase(row);
    m_deleteTitle = QStringLiteral("删除(%1)").arg(m_selection.size());
    emit editStateChanged();
}

void RecentHistoryModel::toggleSelectAll()
{
    m_selection.clear();
    // On an empty list the flag still flips, but the selection stays empty and the select-all
    // title keeps its last value.
    m_selectAll = !m_selectAll;
    if (m_selectAll)
        for (int row = 0; row < count(); ++row)
            m_selection.insert(row);
    if (!m_records.isEmpty())
        m_selectAllTitle = m_selectAll ? QStringLiteral("取消全选") : QStringLiteral("全选");
    m_deleteTitle = QStringLiteral("删除(%1)").arg(m_selection.size());
    emit editStateChanged();
}

QVariantList RecentHistoryModel::selectedRecords() const
{
    QVariantList out;
    // A row no longer in the list yields a default QVariant through value().
    for (int row : m_selection)
        out.append(m_records.value(row));
    return out;
}

void RecentHistoryModel::deleteSelection()
{
    // Both lists are copied before the selection is reset, because the queued work runs later.
    const QVariantList selected = selectedRecords();
    const QVariantList shown = m_records;
    m_editing = false;
    resetSelection();
    emit editStateChanged();
    QPointer<RecentHistoryModel> guard(this);
    historyQueue().enqueue([guard, selected, shown] {
        const QString path = HistoryWriter::historyPath();
        // The file, not the list on screen, is the base: the title page may have added a
        // record since the list was read, and that record stays.
        QVariantList base;
        // A missing file gives an empty base, so nothing is removed. A file that exists but cannot
        // be read falls back to the list that was on screen.
        if (QFileInfo::exists(path))
            base = readShown(path).value_or(shown);
        QVariantList remaining = remainingAfterDelete(base, selected);
        // An empty result removes the file rather than writing an empty list.
        if (!remaining.isEmpty())
            platform::PropertyList::write(path, remaining);
        else
            FileManager::deleteFile(path);
        // The remaining list becomes the shown records without re-reading the file.
        platform::Scheduler::shared().runOnMain([guard, remaining = std::move(remaining)]() mutable {
            if (guard)
                guard->setRecords(std::move(remaining));
        });
    });
}

void RecentHistoryModel::findWelfareSections()
{
    KVRNetInterface::startInterface()->getHomeTypeWithUid(
        KVRSharedManager::startManger()->Uid().value_or(QString()), QStringLiteral("1"),
        shell::guardedReply<HomeSectionsReply>(
            this,
            [this](const HomeSectionsReply &reply) {
                for (const auto &section : reply.records) {
                    const OptionalText &name = section->Name();
                    // Every section with this name is reported, with its Id or an empty string; if
                    // none matches, no signal is sent.
                    if (name == QStringLiteral("内部福利"))
                        emit welfareSection(*name, section->Id().value_or(QString()));
                }
            },
            [this](const QString &message) { emit failed(message); }));
}
