#include "user/MineCollectController.h"

#include "playback/PlayViewController.h"

#include "shell/PictureLoading.h"

#include "resources/Images.h"

#include "service/KVRVideoInfoModel.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationController.h"

MineCollectCell::MineCollectCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, QString::fromLatin1(kIdentifier))
{
    m_image = new platform::ImageView(contentView());
    m_image->setContentMode(platform::ContentMode::ScaleAspectFill);
    m_image->setClipsToBounds(true);
    m_name = new platform::Label(contentView());
    m_name->setFont(platform::systemFontOfWeight(16, platform::FontWeight::Regular));
    m_tag = new platform::Label(contentView());
    m_tag->setFont(platform::systemFontOfWeight(14, platform::FontWeight::Regular));
    m_tag->setTextColor(QColor(150, 150, 150));
}

void MineCollectCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    m_image->setFrame(QRectF(12, 7, 68, 90));
    const qreal x = 92;
    const qreal width = std::max<qreal>(0, bounds.width() - x - 10);
    m_name->setFrame(QRectF(x, 18, width, 22));
    m_tag->setFrame(QRectF(x, 52, width, 20));
}

MineCollectController::MineCollectController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_model(new MineCollectModel(this))
{
    connect(m_model, &MineCollectModel::loadEnded, this, &MineCollectController::loadEnded);
    connect(m_model, &MineCollectModel::listChanged, this, &MineCollectController::listChanged);
    connect(m_model, &MineCollectModel::failed, this, [this](const QString &message) { showError(message); });
    connect(m_model, &MineCollectModel::removed, this, &MineCollectController::removed);
}

MineCollectController::~MineCollectController() = default;

platform::TableView *MineCollectController::tableview() const
{
    return m_list ? m_list->tableView() : nullptr;
}

platform::View *MineCollectController::BackGroundView() const
{
    return m_list ? m_list->emptyView() : nullptr;
}

platform::Button *MineCollectController::deleteClickBut() const
{
    return m_list ? m_list->editButton() : nullptr;
}

platform::View *MineCollectController::editView() const
{
    return m_list ? m_list->bottomBar() : nullptr;
}

platform::Button *MineCollectController::selectAllBtn() const
{
    return m_list ? m_list->selectAllButton() : nullptr;
}

platform::Button *MineCollectController::deleteBtn() const
{
    return m_list ? m_list->deleteButton() : nullptr;
}

void MineCollectController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(QStringLiteral("我的收藏"));
    subViewLayout();
}

void MineCollectController::subViewLayout()
{
    EditableList::Look look;
    look.rowHeight = 104;
    look.emptyImage = QStringLiteral("收藏-空状态");
    look.barHeight = 50;
    look.barAboveBottom = 114;
    look.marginRatio = 0;
    look.widthRatio = 0.5;
    look.widthPoints = -1;
    look.buttonHeight = 50;
    look.selectAllColour = QColor(150, 150, 150);
    look.deleteColour = Qt::red;
    m_list = new EditableList(this, look, this, this);
    m_list->tableView()->registerCell(QString::fromLatin1(MineCollectCell::kIdentifier),
                                      [] { return new MineCollectCell; });
    connect(m_list, &EditableList::editTapped, this, &MineCollectController::deleteClick);
    connect(m_list, &EditableList::selectAllTapped, this, &MineCollectController::selectAllBtnClick);
    connect(m_list, &EditableList::deleteTapped, this, &MineCollectController::deleteBtnClick);

    installRefreshControls();
    m_header->beginRefreshing();
}

void MineCollectController::installRefreshControls()
{
    if (!m_header)
        m_header = platform::RefreshHeader::attach(tableview(), [this] { loadNewData(); });
    if (!m_footer)
        m_footer = platform::LoadMoreFooter::attach(tableview(), [this] { loadMoreData(); });
}

void MineCollectController::setBottom(qreal bottom)
{
    m_bottom = bottom;
    if (m_list)
        m_list->setTableBottom(bottom);
}

void MineCollectController::loadNewData()
{
    m_model->loadNewData();
}

void MineCollectController::loadMoreData()
{
    m_model->loadMoreData();
}

void MineCollectController::loadEnded(bool header, bool footer)
{
    if (header && m_header)
        m_header->endRefreshing();
    if (footer && m_footer)
        m_footer->endRefreshing();
}

void MineCollectController::listChanged()
{
    if (!m_list)
        return;
    editNo();
    m_list->setEmpty(m_model->count() == 0);
    tableview()->reloadData();
}

void MineCollectController::removed()
{
    editNo();
    showSuccess(QStringLiteral("删除成功!"));
}

int MineCollectController::numberOfRows(platform::TableView *, int)
{
    return m_model->count();
}

platform::TableViewCell *MineCollectController::cellForRow(platform::TableView *tableView,
                                                           const platform::IndexPath &path)
{
    auto *cell = qobject_cast<MineCollectCell *>(
        tableView->dequeueReusableCell(QString::fromLatin1(MineCollectCell::kIdentifier), path));
    if (!cell)
        cell = new MineCollectCell;
    if (const std::shared_ptr<KVRVideoInfoModel> title = m_model->item(path.row)) {
        PictureLoading::setKvrImageWithURL(cell->imageview(), title->Picture(),
                                           resources::image(QStringLiteral("默认加载")));
        cell->name()->setText(title->Name().value_or(QString()));
        cell->tagText()->setText(title->Tag().value_or(QString()));
    }
    return cell;
}

void MineCollectController::didSelectRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    if (tableView->isEditing()) {
        m_model->select(path.row);
        m_list->setButtonTitles(QStringLiteral("全选"), m_model->deleteTitle());
        return;
    }
    const std::shared_ptr<KVRVideoInfoModel> title = m_model->item(path.row);
    if (platform::NavigationController *navigation = navigationController(); navigation && title) {
        auto *page = new PlayViewController;
        page->setModel(title->copy());
        navigation->pushViewController(page, true);
    }
    tableView->reloadData();
}

void MineCollectController::didDeselectRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    if (!tableView->isEditing())
        return;
    m_model->deselect(path.row);
    m_list->setButtonTitles(QStringLiteral("全选"), m_model->deleteTitle());
}

void MineCollectController::deleteClick()
{
    if (tableview()->isEditing())
        editNo();
    else
        editYes();
}

void MineCollectController::editYes()
{
    // No refresh or paging while editing.
    delete m_header;
    delete m_footer;
    m_model->setEditing(true);
    m_list->showEditing(true, true);
    setBottom(50);
}

void MineCollectController::editNo()
{
    installRefreshControls();
    m_model->setEditing(false);
    m_list->showEditing(false, false);
    setBottom(0);
    m_list->setButtonTitles(QStringLiteral("全选"), m_model->deleteTitle());
}

void MineCollectController::selectAllBtnClick()
{
    m_model->selectAll();
    m_list->markAllRows(m_model->count(), true);
    m_list->setButtonTitles(QStringLiteral("全选"), m_model->deleteTitle());
}

void MineCollectController::deleteBtnClick()
{
    if (!m_model->removeSelection())
        showError(QStringLiteral("请选择视频!"));
}
