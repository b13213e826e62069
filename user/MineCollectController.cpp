#include "user/MineCollectController.h"

#include "playback/PlayViewController.h"

#include "shell/UIImageViewKVR.h"

#include "resources/Images.h"

#include "service/KVRNetInterface.h"
#include "service/KVRVideoInfoModel.h"
#include "service/KVRsharedManger.h"

#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NavigationController.h"

namespace {

const QColor kBlue(46, 148, 220);
const QColor kBarTextGrey(207, 207, 207);

QString uid()
{
    return KVRsharedManger::startManger()->Uid().value_or(QString());
}

} // namespace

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
{}

MineCollectController::~MineCollectController() = default;

void MineCollectController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(QStringLiteral("我的收藏"));
    subViewLayout();
}

void MineCollectController::subViewLayout()
{
    const QRectF bounds = view()->bounds();
    m_tableview = new platform::TableView(bounds, platform::TableViewStyle::Plain, view());
    m_tableview->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_tableview->setRowHeight(104);
    m_tableview->setAllowsMultipleSelectionDuringEditing(true);
    m_tableview->registerCell(QString::fromLatin1(MineCollectCell::kIdentifier), [] { return new MineCollectCell; });
    m_tableview->setDataSource(this);
    m_tableview->setDelegate(this);

    m_backGroundView = new platform::View(bounds, view());
    m_backGroundView->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_backGroundView->setBackgroundColor(Qt::white);
    m_backGroundView->setUserInteractionEnabled(false);
    const QPixmap empty = resources::image(QStringLiteral("收藏-空状态"));
    auto *emptyImage = new platform::ImageView(empty, m_backGroundView);
    emptyImage->setFrame(QRectF((bounds.width() - empty.width()) / 2, bounds.height() * 0.3 - empty.height() / 2,
                                empty.width(), empty.height()));
    m_backGroundView->setHidden(true);

    auto *button = new platform::Button(platform::ButtonType::System);
    button->setFrame(QRectF(0, 0, 40, 25));
    button->setImage(resources::image(QStringLiteral("最近-删除")));
    button->setTitleColor(kBarTextGrey);
    button->addTarget([this](platform::Control *) { deleteClick(); }, platform::TouchUpInside, this);
    m_deleteClickBut = button;
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(button));

    const QRectF screen = platform::screenBounds();
    const qreal W = screen.width();
    m_editView = new platform::View(QRectF(0, screen.height() - 114, W, 50), view());
    m_editView->setBackgroundColor(Qt::white);
    m_editView->setHidden(true);
    m_selectAllBtn = new platform::Button(platform::ButtonType::System, m_editView);
    m_selectAllBtn->setFrame(QRectF(0, 0, W / 2 - 1, 50));
    m_selectAllBtn->setTitle(QStringLiteral("全选"));
    m_selectAllBtn->setTitleColor(QColor(150, 150, 150));
    m_selectAllBtn->addTarget([this](platform::Control *) { selectAllBtnClick(); }, platform::TouchUpInside, this);
    auto *line = new platform::View(QRectF(W / 2, 10, 1, 30), m_editView);
    line->setBackgroundColor(kBlue);
    m_deleteBtn = new platform::Button(platform::ButtonType::System, m_editView);
    m_deleteBtn->setFrame(QRectF(W / 2 + 1, 0, W / 2 - 1, 50));
    m_deleteBtn->setTitle(QStringLiteral("删除"));
    m_deleteBtn->setTitleColor(Qt::red);
    m_deleteBtn->addTarget([this](platform::Control *) { deleteBtnClick(); }, platform::TouchUpInside, this);

    m_tableview->setSeparatorInset({0, 0, 0, 0});
    installRefreshControls();
    m_header->beginRefreshing();
}

void MineCollectController::installRefreshControls()
{
    if (!m_header)
        m_header = platform::RefreshHeader::attach(m_tableview, [this] { loadNewData(); });
    if (!m_footer)
        m_footer = platform::LoadMoreFooter::attach(m_tableview, [this] { loadMoreData(); });
}

void MineCollectController::setBottom(qreal bottom)
{
    m_bottom = bottom;
    if (m_tableview) {
        const QRectF bounds = view()->bounds();
        m_tableview->setFrame(QRectF(0, 0, bounds.width(), bounds.height() - bottom));
    }
}

void MineCollectController::loadNewData()
{
    getDataResuse(m_model.loadNewData());
}

void MineCollectController::loadMoreData()
{
    getDataResuse(m_model.loadMoreData());
}

void MineCollectController::getDataResuse(const QString &page)
{
    QPointer<MineCollectController> self(this);
    KVRNetInterface::startInterface()->getCollectedVideoWithUid(
        uid(), QStringLiteral("1"), page, [self](bool success, const QJsonObject &reply, const OptionalText &message) {
            if (!self)
                return;
            const MineCollectModel::PageOutcome outcome = self->m_model.onPage(success, reply, message);
            if (outcome.stopHeader && self->m_header)
                self->m_header->endRefreshing();
            if (outcome.stopFooter && self->m_footer)
                self->m_footer->endRefreshing();
            if (outcome.error) {
                self->showError(*outcome.error);
                return;
            }
            self->m_tableview->setEditing(false);
            self->editNo();
            self->m_backGroundView->setHidden(self->m_model.count() > 0);
            self->m_tableview->reloadData();
        });
}

int MineCollectController::numberOfRows(platform::TableView *, int)
{
    return m_model.count();
}

platform::TableViewCell *MineCollectController::cellForRow(platform::TableView *tableView,
                                                           const platform::IndexPath &path)
{
    auto *cell = qobject_cast<MineCollectCell *>(
        tableView->dequeueReusableCell(QString::fromLatin1(MineCollectCell::kIdentifier), path));
    if (!cell)
        cell = new MineCollectCell;
    const std::shared_ptr<KVRVideoInfoModel> title = KVRVideoInfoModel::initWithDict(m_model.item(path.row));
    UIImageViewKVR::setKvrImageWithURL(cell->imageview(), title->Picture(),
                                       resources::image(QStringLiteral("默认加载")));
    cell->name()->setText(title->Name().value_or(QString()));
    cell->tagText()->setText(title->Tag().value_or(QString()));
    return cell;
}

void MineCollectController::didSelectRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    if (tableView->isEditing()) {
        m_model.select(path.row);
        m_deleteBtn->setTitle(m_model.deleteTitle());
        return;
    }
    if (platform::NavigationController *navigation = navigationController()) {
        auto *page = new PlayViewController;
        page->setModel(KVRVideoInfoModel::initWithDict(m_model.item(path.row)));
        navigation->pushViewController(page, true);
    }
    tableView->reloadData();
}

void MineCollectController::didDeselectRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    if (!tableView->isEditing())
        return;
    m_model.deselect(path.row);
    m_deleteBtn->setTitle(m_model.deleteTitle());
}

void MineCollectController::deleteClick()
{
    const bool wasEditing = m_tableview->isEditing();
    m_tableview->setEditing(!wasEditing, true);
    if (wasEditing)
        editNo();
    else
        editYes();
}

void MineCollectController::editYes()
{
    // No refresh or paging while editing.
    delete m_header;
    delete m_footer;
    m_model.setEditing(true);
    m_editView->setHidden(false);
    m_editView->raise();
    setBottom(50);
    m_deleteClickBut->setTitle(QStringLiteral("取消"));
    m_deleteClickBut->setImage(QPixmap());
}

void MineCollectController::editNo()
{
    installRefreshControls();
    m_model.setEditing(false);
    m_editView->setHidden(true);
    setBottom(0);
    m_deleteBtn->setTitle(m_model.deleteTitle());
    m_deleteClickBut->setTitle(QString());
    m_deleteClickBut->setImage(resources::image(QStringLiteral("最近-删除")));
}

void MineCollectController::selectAllBtnClick()
{
    m_model.selectAll();
    for (int row = 0; row < m_model.count(); ++row)
        m_tableview->selectRow({0, row}, false, platform::TableViewScrollPosition::None);
    m_deleteBtn->setTitle(m_model.deleteTitle());
}

void MineCollectController::deleteBtnClick()
{
    remove();
}

void MineCollectController::remove()
{
    const std::optional<MineCollectModel::Removal> removal = m_model.removal();
    if (!removal) {
        showError(QStringLiteral("请选择视频!"));
        return;
    }
    QPointer<MineCollectController> self(this);
    KVRNetInterface::startInterface()->getScoreCollectWithUid(
        uid(), removal->videoIds, removal->thirdTypes, QStringLiteral("0"), QStringLiteral("1"),
        [self](bool success, const QJsonObject &, const OptionalText &) {
            if (!self || !success)
                return;
            self->m_tableview->setEditing(false);
            self->editNo();
            self->showSuccess(QStringLiteral("删除成功!"));
            self->getDataResuse(self->m_model.loadNewData());
        });
}
