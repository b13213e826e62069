#include "user/RecentViewController.h"

#include "catalogue/MoreAndMoreViewController.h"
#include "playback/KVRHistoryWriter.h"
#include "playback/PlayViewController.h"

#include "resources/Images.h"

#include "service/FileManage.h"
#include "service/KVRNetInterface.h"
#include "service/KVRsharedManger.h"

#include "platform/foundation/PropertyList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"

#include <QFileInfo>
#include <QImage>

namespace {

const QColor kBlue(46, 148, 220);
const QColor kBarTextGrey(207, 207, 207);

} // namespace

RecentlyTableViewCell::RecentlyTableViewCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, QString::fromLatin1(kIdentifier))
{
    m_picture = new platform::ImageView(contentView());
    m_picture->setContentMode(platform::ContentMode::ScaleAspectFill);
    m_picture->setClipsToBounds(true);
    m_picture->setBackgroundColor(QColor(238, 238, 238));
    m_name = new platform::Label(contentView());
    m_name->setFont(platform::systemFontOfWeight(16, platform::FontWeight::Regular));
    m_number = new platform::Label(contentView());
    m_number->setFont(platform::systemFontOfWeight(14, platform::FontWeight::Regular));
    m_number->setTextColor(QColor(120, 120, 120));
    m_time = new platform::Label(contentView());
    m_time->setFont(platform::systemFontOfWeight(13, platform::FontWeight::Regular));
    m_time->setTextColor(QColor(150, 150, 150));
}

void RecentlyTableViewCell::setRecentDic(const QVariantMap &record)
{
    m_recentDic = record;
    const RecentHistoryModel::RowTexts texts = RecentHistoryModel::rowTexts(record);
    m_picture->setImage(QPixmap::fromImage(QImage::fromData(record.value(QStringLiteral("Picture")).toByteArray())));
    m_name->setText(texts.name);
    m_number->setText(texts.number);
    m_time->setText(texts.time);
}

void RecentlyTableViewCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const QRectF bounds = contentView()->bounds();
    m_picture->setFrame(QRectF(12, 8, 68, 90));
    const qreal x = 92;
    const qreal width = std::max<qreal>(0, bounds.width() - x - 10);
    m_name->setFrame(QRectF(x, 14, width, 22));
    m_number->setFrame(QRectF(x, 44, width, 20));
    m_time->setFrame(QRectF(x, 72, width, 18));
}

RecentViewController::RecentViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

RecentViewController::~RecentViewController() = default;

void RecentViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    const QRectF bounds = view()->bounds();

    m_tableview = new platform::TableView(bounds, platform::TableViewStyle::Plain, view());
    m_tableview->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_tableview->setRowHeight(106);
    m_tableview->setAllowsMultipleSelectionDuringEditing(true);
    m_tableview->registerCell(QString::fromLatin1(RecentlyTableViewCell::kIdentifier),
                              [] { return new RecentlyTableViewCell; });

    m_backGroundView = new platform::View(bounds, view());
    m_backGroundView->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_backGroundView->setBackgroundColor(Qt::white);
    const QPixmap empty = resources::image(QStringLiteral("最近-空状态"));
    m_backGroundImage = new platform::ImageView(empty, m_backGroundView);
    m_backGroundImage->setFrame(QRectF((bounds.width() - empty.width()) / 2, bounds.height() * 0.3 - empty.height() / 2,
                                       empty.width(), empty.height()));
    m_backGroundImage->setUserInteractionEnabled(true);
    new platform::TapGestureRecognizer(m_backGroundImage, [this](platform::GestureRecognizer *) { jumpToWellBeing(); });
    m_backGroundView->setHidden(true);

    readHistory();
    navigationItem()->setTitle(QStringLiteral("最近观看"));
    auto *button = new platform::Button(platform::ButtonType::System);
    button->setFrame(QRectF(0, 0, 40, 25));
    button->setImage(resources::image(QStringLiteral("最近-删除")));
    button->setTitleColor(kBarTextGrey);
    button->addTarget([this](platform::Control *) { enterTheEditClick(); }, platform::TouchUpInside, this);
    m_navDeleteButton = button;
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(button));

    m_tableview->setDataSource(this);
    m_tableview->setDelegate(this);

    // The title page writes its record on a background queue as it is left, often after this
    // screen has read the file on its way back: the list is read again when a write ends.
    connect(KVRHistoryWriter::shared().notices(), &KVRHistoryNotices::historyWritten, this, [this] {
        readHistory();
        if (m_tableview)
            m_tableview->reloadData();
        showEditState();
    });
}

void RecentViewController::viewWillAppear(bool animated)
{
    KVRBaseViewController::viewWillAppear(animated);
    readHistory();
    if (m_tableview)
        m_tableview->reloadData();
    showEditState();
}

void RecentViewController::readHistory()
{
    m_model.setRecords(FileManage::readPlistFile(KVRHistoryWriter::historyPath()));
}

int RecentViewController::numberOfRows(platform::TableView *, int)
{
    if (m_backGroundView)
        m_backGroundView->setHidden(!m_model.isEmpty());
    return m_model.count();
}

platform::TableViewCell *RecentViewController::cellForRow(platform::TableView *tableView,
                                                          const platform::IndexPath &path)
{
    auto *cell = qobject_cast<RecentlyTableViewCell *>(
        tableView->dequeueReusableCell(QString::fromLatin1(RecentlyTableViewCell::kIdentifier), path));
    if (!cell)
        cell = new RecentlyTableViewCell;
    cell->setRecentDic(m_model.record(path.row));
    return cell;
}

void RecentViewController::didSelectRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    if (tableView->isEditing()) {
        m_model.select(path.row);
        showEditState();
        return;
    }
    tableView->deselectRow(path, false);
    reopen(path.row);
}

void RecentViewController::didDeselectRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    if (!tableView->isEditing())
        return;
    m_model.deselect(path.row);
    showEditState();
}

void RecentViewController::reopen(int row)
{
    platform::NavigationController *navigation = navigationController();
    if (!navigation || row < 0 || row >= m_model.count())
        return;
    const RecentHistoryModel::Reopen values = RecentHistoryModel::reopen(m_model.record(row));
    auto *page = new PlayViewController;
    page->setCurrentRecentNumber(values.episodeIndex);
    page->setRecentTimeNumber(values.timeMs);
    page->setImagedata(values.picture);
    page->setModel(values.model);
    page->setIsFromRecent(true);
    navigation->pushViewController(page, true);
}

void RecentViewController::buildBottomBar()
{
    if (m_allSelAndDelView)
        return;
    const QRectF screen = platform::screenBounds();
    const qreal W = screen.width();
    m_allSelAndDelView = new platform::View(QRectF(0, screen.height() - 104, W, 40), view());
    m_allSelAndDelView->setBackgroundColor(Qt::white);
    m_allSelAndDelView->setHidden(true);
    auto makeButton = [&](qreal x, const QString &title, std::function<void()> action) {
        auto *button = new platform::Button(platform::ButtonType::System, m_allSelAndDelView);
        button->setFrame(QRectF(x, 0, W * 0.45, 38));
        button->setBackgroundColor(Qt::white);
        button->setTitle(title);
        button->setTitleColor(kBlue);
        button->addTarget([action = std::move(action)](platform::Control *) { action(); }, platform::TouchUpInside,
                          this);
        return button;
    };
    m_allSelectBut = makeButton(W * 0.025, QStringLiteral("全选"), [this] { allSelectOrCancelClick(); });
    m_deleteBut = makeButton(W * 0.525, QStringLiteral("删除"), [this] { deleteSelectDataClick(); });
    auto *line = new platform::View(QRectF(W * 0.5, 5, 1, 30), m_allSelAndDelView);
    line->setBackgroundColor(kBlue);
    m_allSelAndDelView->raise();
}

void RecentViewController::showEditState()
{
    if (m_tableview && m_tableview->isEditing() != m_model.isEditing())
        m_tableview->setEditing(m_model.isEditing(), true);
    if (m_allSelAndDelView)
        m_allSelAndDelView->setHidden(!m_model.bottomBarShown());
    if (m_allSelectBut)
        m_allSelectBut->setTitle(m_model.selectAllTitle());
    if (m_deleteBut)
        m_deleteBut->setTitle(m_model.deleteTitle());
    if (m_navDeleteButton) {
        m_navDeleteButton->setTitle(m_model.editButtonTitle());
        m_navDeleteButton->setImage(m_model.isEditing() ? QPixmap() : resources::image(QStringLiteral("最近-删除")));
    }
}

void RecentViewController::enterTheEditClick()
{
    buildBottomBar();
    m_model.toggleEditing();
    showEditState();
}

void RecentViewController::allSelectOrCancelClick()
{
    if (!m_tableview)
        return;
    m_model.toggleSelectAll();
    for (int row = 0; row < m_model.count(); ++row) {
        if (m_model.selectAllOrNot())
            m_tableview->selectRow({0, row}, false, platform::TableViewScrollPosition::None);
        else
            m_tableview->deselectRow({0, row}, false);
    }
    showEditState();
}

void RecentViewController::deleteSelectDataClick()
{
    const QString path = KVRHistoryWriter::historyPath();
    // The file, not the list on screen, is the base: the title page may have added a record
    // since the list was read, and that record stays.
    QVariantList base;
    if (QFileInfo::exists(path))
        base = platform::PropertyList::readList(path).value_or(m_model.records());
    const QVariantList remaining = RecentHistoryModel::remainingAfterDelete(base, m_model.selectedRecords());
    if (!remaining.isEmpty())
        platform::PropertyList::write(path, remaining);
    else
        FileManage::deleteFile(path);
    m_model.setRecords(remaining);
    m_model.leaveEditing();
    if (m_tableview)
        m_tableview->reloadData();
    showEditState();
}

void RecentViewController::jumpToWellBeing()
{
    QPointer<RecentViewController> self(this);
    KVRNetInterface::startInterface()->getHomeTypeWithUid(
        KVRsharedManger::startManger()->Uid().value_or(QString()), QStringLiteral("1"),
        [self](bool success, const QJsonObject &reply, const OptionalText &message) {
            if (!self)
                return;
            if (!success) {
                self->showError(message.value_or(QString()));
                return;
            }
            platform::NavigationController *navigation = self->navigationController();
            const QJsonArray sections = ReplyValue::listAt(ReplyValue::objectAt(reply, "Data"), "data");
            for (const QJsonValue &value : sections) {
                const QJsonObject section = value.toObject();
                const OptionalText name = ReplyValue::textAt(section, "Name");
                if (!navigation || name != QStringLiteral("内部福利"))
                    continue;
                auto *list = new MoreAndMoreViewController;
                list->setTitleStr(*name);
                list->setTypeV(ReplyValue::textAt(section, "Id").value_or(QString()));
                navigation->pushViewController(list, true);
            }
        });
}
