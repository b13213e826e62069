#pragma once

#include "user/EditableList.h"
#include "user/RecentHistoryModel.h"

#include "shell/KVRBaseViewController.h"

#include "platform/lists/TableView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

// One row of the watch history: the poster kept with the record, the title's name, the
// episode label and the position reached.
class RecentlyTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static constexpr const char *kIdentifier = "RecentlyTableViewCell";
    RecentlyTableViewCell();

    platform::ImageView *pictureImageView() const { return m_picture; }
    platform::Label *nameLabel() const { return m_name; }
    platform::Label *numberLabel() const { return m_number; }
    platform::Label *timeLabel() const { return m_time; }
    const QVariantMap &recentDic() const { return m_recentDic; }
    void setRecentDic(const QVariantMap &record);

    void layoutSubviews() override;

private:
    platform::ImageView *m_picture = nullptr;
    platform::Label *m_name = nullptr;
    platform::Label *m_number = nullptr;
    platform::Label *m_time = nullptr;
    QVariantMap m_recentDic;
};

// The watch history kept on this device ("historyMovie.plist"): the titles watched, newest
// first, reopened at their episode and position; in edit mode rows are selected and deleted.
// The list is read again every time the screen is about to appear.
class RecentViewController : public KVRBaseViewController,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit RecentViewController(QObject *parent = nullptr);
    ~RecentViewController() override;

    RecentHistoryModel *model() const { return m_model; }
    platform::TableView *tableview() const;
    platform::View *BackGroundView() const;
    platform::ImageView *BackGroundImage() const;
    platform::Button *navDeleteButton() const;
    platform::View *allSelAndDelView() const;
    platform::Button *allSelectBut() const;
    platform::Button *deleteBut() const;

    // The bar button: enters or leaves edit mode.
    void enterTheEditClick();
    // The bottom bar's buttons.
    void allSelectOrCancelClick();
    void deleteSelectDataClick();
    // The empty state's picture: the home section lists named "内部福利".
    void jumpToWellBeing();

    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    std::optional<qreal> heightForHeader(platform::TableView *, int) override { return 0.1; }
    platform::TableViewCellEditingStyle editingStyleForRow(platform::TableView *, const platform::IndexPath &) override
    {
        return platform::TableViewCellEditingStyle::MultipleSelection;
    }
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    void didDeselectRow(platform::TableView *tableView, const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void showRecords();
    void showEditState();
    void reopen(int row);
    void openWelfareSection(const QString &name, const QString &typeId);

    RecentHistoryModel *m_model = nullptr;
    EditableList *m_list = nullptr;
};
