#pragma once

#include "user/MineCollectModel.h"

#include "shell/KVRBaseViewController.h"

#include "platform/lists/PullToRefresh.h"
#include "platform/lists/TableView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

// One favourite: its poster, name and tag.
class MineCollectCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static constexpr const char *kIdentifier = "MineCollectCell";
    MineCollectCell();

    platform::ImageView *imageview() const { return m_image; }
    platform::Label *name() const { return m_name; }
    platform::Label *tagText() const { return m_tag; }

    void layoutSubviews() override;

private:
    platform::ImageView *m_image = nullptr;
    platform::Label *m_name = nullptr;
    platform::Label *m_tag = nullptr;
};

// The user's favourites, kept by the service: loaded page by page (pull down for the first
// page, pull up for the next), opened on a tap, and removed in edit mode.
class MineCollectController : public KVRBaseViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit MineCollectController(QObject *parent = nullptr);
    ~MineCollectController() override;

    const MineCollectModel &model() const { return m_model; }
    platform::TableView *tableview() const { return m_tableview; }
    platform::View *BackGroundView() const { return m_backGroundView; }
    // The room kept under the list for the bottom bar: 50 in edit mode, else 0.
    qreal bottom() const { return m_bottom; }
    platform::Button *deleteClickBut() const { return m_deleteClickBut; }
    platform::View *editView() const { return m_editView; }
    platform::Button *selectAllBtn() const { return m_selectAllBtn; }
    platform::Button *deleteBtn() const { return m_deleteBtn; }
    platform::RefreshHeader *refreshHeader() const { return m_header; }
    platform::LoadMoreFooter *loadMoreFooter() const { return m_footer; }

    // The bar button: enters or leaves edit mode.
    void deleteClick();
    void selectAllBtnClick();
    void deleteBtnClick();
    // The pull actions.
    void loadNewData();
    void loadMoreData();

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

private:
    void subViewLayout();
    void editYes();
    void editNo();
    void installRefreshControls();
    void setBottom(qreal bottom);
    void getDataResuse(const QString &page);
    void remove();

    MineCollectModel m_model;
    QPointer<platform::TableView> m_tableview;
    QPointer<platform::View> m_backGroundView;
    QPointer<platform::Button> m_deleteClickBut;
    QPointer<platform::View> m_editView;
    QPointer<platform::Button> m_selectAllBtn;
    QPointer<platform::Button> m_deleteBtn;
    QPointer<platform::RefreshHeader> m_header;
    QPointer<platform::LoadMoreFooter> m_footer;
    qreal m_bottom = 0;
};
