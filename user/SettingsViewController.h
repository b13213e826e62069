#pragma once

#include "shell/KVRBaseViewController.h"

#include "platform/lists/TableView.h"
#include "platform/overlays/AlertView.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The settings menu of the personal tab: common questions, emptying the picture cache (the
// whole caches directory, after a confirmation), about us and the disclaimer.
class SettingsViewController : public KVRBaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate,
                               public platform::AlertViewDelegate
{
    Q_OBJECT
public:
    // What a row of the menu does.
    enum class Row { CommonIssue, ClearCaches, AboutUs, Disclaimer };
    static QString titleOf(Row row);
    static Row rowAt(int index);

    explicit SettingsViewController(QObject *parent = nullptr);
    ~SettingsViewController() override;

    platform::TableView *tableview() const { return m_tableview; }
    // The confirmation while it is shown.
    platform::AlertView *alert() const { return m_alert; }

    // Removes every entry of the container's caches directory but the user's own records (watch
    // history, messages, search history, download list and downloaded episodes): files, folders
    // with what they hold, and links (the link itself, never what it leads to). Nothing is removed when the
    // caches directory is not the container's own folder (a link that leads elsewhere); an
    // entry that cannot be removed is skipped.
    static void clearCachesDirectory();
    // Removes the file, link or folder at `path` when it exists, without following links;
    // false when something of it is left.
    static bool deleteFile(const QString &path);

    // The list stored at `path`, or nothing when there is no file.
    static std::optional<QVariantList> readDataFromPath(const QString &path);
    // Size and free size of the file system that holds the container.
    static qint64 totalDiskSpace();
    static qint64 freeDiskSpace();

    int numberOfSections(platform::TableView *tableView) override;
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    std::optional<qreal> heightForHeader(platform::TableView *tableView, int section) override;
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void clickedButtonAtIndex(platform::AlertView *alert, int buttonIndex) override;

protected:
    void viewDidLoad() override;

private:
    void showClearConfirmation();

    QList<QStringList> m_dataArray;
    platform::TableView *m_tableview = nullptr;
    QPointer<platform::AlertView> m_alert;
};
