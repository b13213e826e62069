#include "live/LiveListViewController.h"

#include "live/LivePlayViewController.h"

#include "components/imageloader/ImageViewLoading.h"
#include "resources/Images.h"

#include "platform/ui/Gesture.h"

#include <QUrl>

// ---------------------------------------------------------------------------------------------
// LiveListTableViewCell

LiveListTableViewCell::Half LiveListTableViewCell::makeHalf(QWidget *parent)
{
    Half half;
    half.view = new platform::View(parent);
    half.view->setBackgroundColor(Qt::white);
    half.picture = new platform::ImageView(half.view);
    half.picture->setContentMode(platform::ContentMode::ScaleAspectFill);
    half.picture->setClipsToBounds(true);
    half.picture->setCornerRadius(4);
    half.name = new platform::Label(half.view);
    half.name->setFont(platform::systemFont(15, true));
    half.name->setTextColor(QColor(51, 51, 51));
    half.nowProgram = new platform::Label(half.view);
    half.nowProgram->setFont(platform::systemFont(13));
    half.nowProgram->setTextColor(QColor(46, 148, 220));
    return half;
}

LiveListTableViewCell::LiveListTableViewCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kIdentifier)
{
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const Half first = makeHalf(contentView());
    m_view1 = first.view;
    m_picture1 = first.picture;
    m_name1 = first.name;
    m_nowProgram1 = first.nowProgram;
    const Half second = makeHalf(contentView());
    m_view2 = second.view;
    m_picture2 = second.picture;
    m_name2 = second.name;
    m_nowProgram2 = second.nowProgram;
    new platform::TapGestureRecognizer(m_view1, [this](platform::GestureRecognizer *) { handleSingleTapFrom1(); });
    new platform::TapGestureRecognizer(m_view2, [this](platform::GestureRecognizer *) { handleSingleTapFrom2(); });
}

void LiveListTableViewCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const qreal half = width() / 2;
    const qreal h = height();
    const qreal pictureWidth = half - 16;
    const qreal pictureHeight = std::min(h - 64, pictureWidth * 9 / 16);
    const Half halves[]
        = {{m_view1, m_picture1, m_name1, m_nowProgram1}, {m_view2, m_picture2, m_name2, m_nowProgram2}};
    for (int i = 0; i < 2; ++i) {
        const Half &part = halves[i];
        part.view->setFrame(QRectF(i * half, 0, half, h - 1));
        part.picture->setFrame(QRectF(8, 8, pictureWidth, pictureHeight));
        part.name->setFrame(QRectF(8, pictureHeight + 14, pictureWidth, 20));
        part.nowProgram->setFrame(QRectF(8, pictureHeight + 36, pictureWidth, 18));
    }
}

void LiveListTableViewCell::fill(const Half &half, const QJsonObject &channel)
{
    half.name->setText(ReplyValue::textAt(channel, "Name").value_or(QString()));
    half.nowProgram->setText(ReplyValue::textAt(channel, "NowProgram").value_or(QString()));
    components::setImageWithURL(half.picture, QUrl(ReplyValue::textAt(channel, "Picture").value_or(QString())),
                                resources::image(QStringLiteral("央视内容页")), components::ImageLoader::RefreshCached);
}

void LiveListTableViewCell::show(const Live::RowEntries &entries)
{
    m_dic1 = entries.first;
    fill({m_view1, m_picture1, m_name1, m_nowProgram1}, m_dic1);
    if (!entries.second) {
        m_dic2 = {};
        m_view2->setHidden(true);
        return;
    }
    m_dic2 = *entries.second;
    m_view2->setHidden(false);
    fill({m_view2, m_picture2, m_name2, m_nowProgram2}, m_dic2);
}

void LiveListTableViewCell::playWithDic(const QJsonObject &dictionary)
{
    if (dictionary.isEmpty())
        return;
    if (auto *d = m_delegate.get())
        d->playTheLiveWithDictionary(dictionary);
}

void LiveListTableViewCell::handleSingleTapFrom1()
{
    playWithDic(m_dic1);
}

void LiveListTableViewCell::handleSingleTapFrom2()
{
    playWithDic(m_dic2);
}

// ---------------------------------------------------------------------------------------------
// LiveListViewController

LiveListViewController::LiveListViewController(QObject *parent)
    : KVRBaseViewController(parent)
{}

LiveListViewController::~LiveListViewController() = default;

void LiveListViewController::setListModel(const QJsonObject &classDictionary)
{
    m_listModel = classDictionary;
    delete m_model;
    m_model = LiveListModel::channels(ReplyValue::textAt(classDictionary, "Id").value_or(QString()), this);
    connect(m_model, &LiveListModel::loadFinished, this, [this](bool success) {
        if (m_header)
            m_header->endRefreshing();
        if (!m_tableview)
            return;
        if (success)
            m_tableview->setSeparatorColor(Qt::transparent);
        m_tableview->reloadData();
    });
}

const QJsonArray &LiveListViewController::listDataSource() const
{
    static const QJsonArray none;
    return m_model ? m_model->entries() : none;
}

void LiveListViewController::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    if (!m_model)
        setListModel({});
    setTitle(ReplyValue::textAt(m_listModel, "Name").value_or(QString()));
    m_tableview = new platform::TableView(view()->bounds(), platform::TableViewStyle::Plain, view());
    m_tableview->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_tableview->registerCell(LiveListTableViewCell::kIdentifier, [this] {
        auto *cell = new LiveListTableViewCell;
        cell->setDelegate(this);
        return cell;
    });
    m_tableview->setDataSource(this);
    m_tableview->setDelegate(this);
    m_header = platform::RefreshHeader::attach(m_tableview, [this] { loadListData(); });
    m_header->beginRefreshing();
}

void LiveListViewController::loadListData()
{
    m_model->load();
}

void LiveListViewController::playTheLiveWithDictionary(const QJsonObject &channel)
{
    auto *player = new LivePlayViewController;
    player->setModelDic(channel);
    player->setListArray(listDataSource());
    presentViewController(player, true);
}

int LiveListViewController::numberOfRows(platform::TableView *, int)
{
    return m_model ? m_model->rowCount() : 0;
}

platform::TableViewCell *LiveListViewController::cellForRow(platform::TableView *tableView,
                                                            const platform::IndexPath &path)
{
    auto *cell = static_cast<LiveListTableViewCell *>(
        tableView->dequeueReusableCell(LiveListTableViewCell::kIdentifier, path));
    cell->show(Live::rowEntries(listDataSource(), path.row));
    return cell;
}
