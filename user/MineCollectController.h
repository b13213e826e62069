#pragma once

#include "user/EditableList.h"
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
// page, pull up for the next), opened on a tap, and removed in edit mode. The model asks the
// service; the screen shows what it says.
class MineCollectController : public KVRBaseViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit MineCollectController(QObject *parent = nullptr);
    ~MineCollectController() override;

    MineCollectModel *model() const { return m_model; }
    platform::TableView *tableview() const;
    platform::View *BackGroundView() const;
    // The room kept under the list for the bottom bar: 50 in edit mode, else 0.
    qreal bottom() const { return m_bottom; }
    platform::Button *deleteClickBut() const;
    platform::View *editView() const;
    platform::Button *selectAllBtn() const;
    platform::Button *deleteBtn() const;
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
    void loadEnded(bool header, bool footer);
    void listChanged();
    void removed();

    MineCollectModel *m_model = nullptr;
    EditableList *m_list = nullptr;
    QPointer<platform::RefreshHeader> m_header;
    QPointer<platform::LoadMoreFooter> m_footer;
    qreal m_bottom = 0;
};
