#pragma once

#include "service/KVRVideoInfoModel.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <set>

// The watch-history screen's session: the records of "historyMovie.plist" in file order
// (newest first), read again whenever the title page's writer has replaced the file; edit
// mode with its selection and the deletion of the selected records; what a row shows and
// opens; and the empty state's search for the welfare sections of the home.
class RecentHistoryModel : public QObject
{
    Q_OBJECT
public:
    explicit RecentHistoryModel(QObject *parent = nullptr);

    // "hh:mm:ss" of whole seconds.
    static QString timeFormatted(qint64 seconds);

    // What a row shows of a record.
    struct RowTexts
    {
        QString name;
        QString number; // the episode label, empty for a single-episode title
        QString time; // the position reached
    };
    static RowTexts rowTexts(const QVariantMap &record);

    // What reopening a record hands to the title page.
    struct Reopen
    {
        qint64 episodeIndex = 0; // 0-based
        qint64 timeMs = 0; // resume position, 0 for none
        QByteArray picture;
        std::shared_ptr<KVRVideoInfoModel> model;
    };
    static Reopen reopen(const QVariantMap &record);

    // The list after deleting `selected` from the records now in the file: each selected
    // record takes out the first record of the same entry, the rest stay in their order. A
    // record written since the screen read the file is kept; one rewritten since (the same
    // episode at a later position) is the same entry and goes.
    static QVariantList remainingAfterDelete(const QVariantList &inFile, const QVariantList &selected);
    // The same entry of the history: the same episode "Id" (the file holds one record per
    // episode); records without one are the same entry only when equal.
    static bool sameEntry(const QVariant &a, const QVariant &b);

    // Reads the file again on a background queue; recordsChanged() follows on the main thread
    // (a missing or unreadable file gives no records). Only the records the screen shows are
    // kept: the first HistoryWriter::kMaximumRecords, the newest.
    void reload();
    // Whether a read has ended since the model was made (before that, no records is not an
    // empty history).
    bool hasRead() const { return m_read; }
    // Blocks until the reads and deletes asked for so far have finished (see
    // platform::SerialQueue::waitUntilIdle); what they found reaches the model on the main thread.
    static void waitUntilIdle();
    // The records, as last read from the file.
    const QVariantList &records() const { return m_records; }
    void setRecords(QVariantList records);
    bool isEmpty() const { return m_records.isEmpty(); }
    int count() const { return int(m_records.size()); }
    QVariantMap record(int row) const { return m_records.value(row).toMap(); }

    // Edit mode.
    bool isEditing() const { return m_editing; }
    // Enters or leaves edit mode; the selection starts empty either way.
    void toggleEditing();
    void leaveEditing();
    // The bottom bar shows in edit mode while there are records.
    bool bottomBarShown() const { return m_editing && !m_records.isEmpty(); }
    // The bar button's title: "取消" in edit mode, none otherwise (it shows its image).
    QString editButtonTitle() const;

    void select(int row);
    void deselect(int row);
    const std::set<int> &selection() const { return m_selection; }
    // Select all, pressed: selects every row, or, pressed again, deselects every row.
    void toggleSelectAll();
    bool selectAllOrNot() const { return m_selectAll; }
    QString selectAllTitle() const { return m_selectAllTitle; }
    QString deleteTitle() const { return m_deleteTitle; }

    // The selected records, in list order.
    QVariantList selectedRecords() const;
    // Leaves edit mode; then, on the background queue, deletes the selected records from the
    // file (the file as it is now, not the list read earlier: a record written since stays), or
    // deletes the file when none remains, and the records become what remains. With nothing
    // selected the records are written back as they are.
    void deleteSelection();

    // Asks the service for the home's sections: welfareSection() for each one named
    // "内部福利", or failed() with the service's message.
    void findWelfareSections();

signals:
    // The records changed (read again, or deleted from).
    void recordsChanged();
    // Edit mode, the selection or the bottom bar's titles changed.
    void editStateChanged();
    void welfareSection(const QString &name, const QString &typeId);
    void failed(const QString &message);

private:
    void resetSelection();

    QVariantList m_records;
    bool m_read = false;
    bool m_editing = false;
    std::set<int> m_selection;
    bool m_selectAll = false;
    QString m_selectAllTitle = QStringLiteral("全选");
    QString m_deleteTitle = QStringLiteral("删除");
};
