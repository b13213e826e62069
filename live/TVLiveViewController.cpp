#include "live/TVLiveViewController.h"

#include "live/LiveListViewController.h"

#include "components/imageloader/ImageViewLoading.h"
#include "resources/Images.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/NavigationController.h"

#include <QUrl>

namespace {

const QColor kLightGrey(211, 211, 211);

// One half of a row: a white area with an icon over a centred name.
platform::View *makeHalf(QWidget *parent, QPointer<platform::ImageView> &image, QPointer<platform::Label> &name)
{
    auto *half = new platform::View(parent);
    half->setBackgroundColor(Qt::white);
    image = new platform::ImageView(half);
    image->setContentMode(platform::ContentMode::ScaleAspectFit);
    name = new platform::Label(half);
    name->setFont(platform::systemFont(15));
    name->setTextColor(QColor(51, 51, 51));
    name->setTextAlignment(platform::TextAlignment::Center);
    return half;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TVLiveClassTableViewCell

TVLiveClassTableViewCell::TVLiveClassTableViewCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier)
{
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    m_view1 = makeHalf(contentView(), m_imageView1, m_nameLabel1);
    m_view2 = makeHalf(contentView(), m_imageView2, m_nameLabel2);
    new platform::TapGestureRecognizer(m_view1, [this](platform::GestureRecognizer *) { handleSingleTapFrom1(); });
    new platform::TapGestureRecognizer(m_view2, [this](platform::GestureRecognizer *) { handleSingleTapFrom2(); });
}

void TVLiveClassTableViewCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const qreal half = width() / 2;
    const qreal h = height();
    for (auto [view, image, name] : {std::tuple {m_view1.data(), m_imageView1.data(), m_nameLabel1.data()},
                                     std::tuple {m_view2.data(), m_imageView2.data(), m_nameLabel2.data()}}) {
        // The halves leave the row's separator line uncovered.
        view->setFrame(QRectF(view == m_view1 ? 0 : half, 0, half, h - 1));
        image->setFrame(QRectF((half - 70) / 2, 12, 70, 70));
        name->setFrame(QRectF(5, 88, half - 10, 22));
    }
}

void TVLiveClassTableViewCell::show(const Live::RowEntries &entries)
{
    const QPixmap placeholder = resources::image(QStringLiteral("默认加载图"));
    m_dic1 = entries.first;
    m_nameLabel1->setText(ReplyValue::textAt(m_dic1, "Name").value_or(QString()));
    components::setImageWithURL(m_imageView1, QUrl(ReplyValue::textAt(m_dic1, "Icon").value_or(QString())), placeholder,
                                components::ImageLoader::RefreshCached);
    if (!entries.second) {
        m_dic2 = {};
        m_view2->setHidden(true);
        return;
    }
    m_dic2 = *entries.second;
    m_view2->setHidden(false);
    m_nameLabel2->setText(ReplyValue::textAt(m_dic2, "Name").value_or(QString()));
    components::setImageWithURL(m_imageView2, QUrl(ReplyValue::textAt(m_dic2, "Icon").value_or(QString())), placeholder,
                                components::ImageLoader::RefreshCached);
}

void TVLiveClassTableViewCell::playWithDic(const QJsonObject &dictionary)
{
    if (dictionary.isEmpty())
        return;
    if (auto *d = m_delegate.get())
        d->enterTheChannels(dictionary);
}

void TVLiveClassTableViewCell::tapped(platform::View *half, const QJsonObject &dictionary)
{
    QPointer<platform::View> area(half);
    platform::Animation::animate(
        100,
        [area] {
            if (area)
                area->setBackgroundColor(kLightGrey);
        },
        [area](bool) {
            if (area)
                area->setBackgroundColor(Qt::white);
        });
    playWithDic(dictionary);
}

void TVLiveClassTableViewCell::handleSingleTapFrom1()
{
    tapped(m_view1, m_dic1);
}

void TVLiveClassTableViewCell::handleSingleTapFrom2()
{
    tapped(m_view2, m_dic2);
}

// ---------------------------------------------------------------------------------------------
// TVLiveViewController

TVLiveViewController::TVLiveViewController(QObject *parent)
    : KVRBaseViewController(parent)
    , m_model(LiveListModel::classes(this))
{
    connect(m_model, &LiveListModel::loadFinished, this, [this](bool) {
        if (m_header)
            m_header->endRefreshing();
        if (m_tableView)
            m_tableView->reloadData();
    });
}

TVLiveViewController::~TVLiveViewController() = default;

void TVLiveViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    navigationItem()->setTitle(QStringLiteral("电视直播"));
    m_tableView = new platform::TableView(view()->bounds(), platform::TableViewStyle::Plain, view());
    m_tableView->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_tableView->setSeparatorInset({0, 0, 0, 0});
    m_tableView->setLayoutMargins({0, 0, 0, 0});
    m_tableView->registerCell(TVLiveClassTableViewCell::kIdentifier, [this] {
        auto *cell = new TVLiveClassTableViewCell;
        cell->setDelegate(this);
        return cell;
    });
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_header = platform::RefreshHeader::attach(m_tableView, [this] { loadDatas(); });
    m_header->beginRefreshing();
}

void TVLiveViewController::loadDatas()
{
    m_model->load();
}

void TVLiveViewController::enterTheChannels(const QJsonObject &classDictionary)
{
    auto *channels = new LiveListViewController;
    channels->setListModel(classDictionary);
    if (auto *navigation = navigationController())
        navigation->pushViewController(channels, true);
    else
        delete channels;
}

int TVLiveViewController::numberOfRows(platform::TableView *, int)
{
    return m_model->rowCount();
}

platform::TableViewCell *TVLiveViewController::cellForRow(platform::TableView *tableView,
                                                          const platform::IndexPath &path)
{
    auto *cell = static_cast<TVLiveClassTableViewCell *>(
        tableView->dequeueReusableCell(TVLiveClassTableViewCell::kIdentifier, path));
    cell->show(Live::rowEntries(m_model->entries(), path.row));
    return cell;
}

void TVLiveViewController::willDisplayCell(platform::TableView *, platform::TableViewCell *cell,
                                           const platform::IndexPath &)
{
    cell->setSeparatorInset({0, 0, 0, 0});
    cell->setLayoutMargins({0, 0, 0, 0});
}
