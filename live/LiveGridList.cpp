/*
 * Two-per-row list machinery: LiveRowCell owns two tappable areas and leaves their filling, layout
 * and tap handling to subclasses, while LiveGridList builds the table with a pull-to-refresh
 * header, asks its LiveListModel for the row count and gives each cell its pair from
 * Live::rowEntries. A model's loadFinished ends the header and reloads the table, and subclasses
 * supply cells through makeCell and react to loads through loaded.
 */
#include "live/LiveGridList.h"

#include "platform/ui/Gesture.h"

// ---------------------------------------------------------------------------------------------
// LiveRowCell

LiveRowCell::LiveRowCell(const QString &identifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, identifier)
{
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    m_view1 = new platform::View(contentView());
    m_view2 = new platform::View(contentView());
    for (platform::View *area : {m_view1.data(), m_view2.data()})
        area->setBackgroundColor(Qt::white);
    // Each area has its own recognizer, so a tap reports which half was hit.
    new platform::TapGestureRecognizer(m_view1, [this](platform::GestureRecognizer *) { handleSingleTapFrom1(); });
    new platform::TapGestureRecognizer(m_view2, [this](platform::GestureRecognizer *) { handleSingleTapFrom2(); });
}

void LiveRowCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const qreal half = width() / 2;
    const qreal h = height();
    for (int i = 0; i < 2; ++i) {
        // The areas leave the row's separator line uncovered.
        area(i)->setFrame(QRectF(i * half, 0, half, h - 1));
        layoutArea(i, half, h - 1);
    }
}

void LiveRowCell::show(const Live::RowEntries &entries)
{
    // A null first entry still fills area 0 with an empty model, so a tap there reaches
    // playWithEntry with an entry that opens nothing.
    m_entry1 = entries.first ? entries.first : std::make_shared<LiveChannelModel>();
    fill(0, *m_entry1);
    m_entry2 = entries.second;
    // For a one-entry row, area 1 is not refilled; hiding it keeps a reused cell's earlier content
    // out of sight.
    m_view2->setHidden(!m_entry2);
    if (m_entry2)
        fill(1, *m_entry2);
}

void LiveRowCell::tapped(platform::View *, const LiveChannelModel &entry)
{
    playWithEntry(entry);
}

void LiveRowCell::handleSingleTapFrom1()
{
    tapped(m_view1, m_entry1 ? *m_entry1 : LiveChannelModel());
}

void LiveRowCell::handleSingleTapFrom2()
{
    // A hidden second area holds no entry: it opens nothing.
    tapped(m_view2, m_entry2 ? *m_entry2 : LiveChannelModel());
}

// ---------------------------------------------------------------------------------------------
// LiveGridList

LiveGridList::LiveGridList(qreal rowHeight, QString cellIdentifier, QObject *parent)
    : KVRBaseViewController(parent)
    , m_rowHeight(rowHeight)
    , m_cellIdentifier(std::move(cellIdentifier))
{}

const Live::Entries &LiveGridList::entries() const
{
    static const Live::Entries none;
    return m_model ? m_model->entries() : none;
}

void LiveGridList::setModel(LiveListModel *model)
{
    // The previous model is deleted here, so the screen owns every model it is given.
    delete m_model;
    m_model = model;
    connect(m_model, &LiveListModel::loadFinished, this, [this](bool success) {
        if (m_header)
            m_header->endRefreshing();
        // Before the view has loaded there is neither header nor table; the answer stays in the
        // model and shows when the table first asks for rows.
        if (!m_table)
            return;
        loaded(success);
        m_table->reloadData();
    });
}

void LiveGridList::viewDidLoad()
{
    KVRBaseViewController::viewDidLoad();
    m_table = new platform::TableView(view()->bounds(), platform::TableViewStyle::Plain, view());
    m_table->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_table->registerCell(m_cellIdentifier, [this] { return makeCell(); });
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_header = platform::RefreshHeader::attach(m_table, [this] { load(); });
    // Beginning the refresh runs the header's action, which starts the first load.
    m_header->beginRefreshing();
}

void LiveGridList::load()
{
    if (m_model)
        m_model->load();
}

int LiveGridList::numberOfRows(platform::TableView *, int)
{
    return m_model ? m_model->rowCount() : 0;
}

platform::TableViewCell *LiveGridList::cellForRow(platform::TableView *tableView, const platform::IndexPath &path)
{
    // The cast relies on makeCell, registered under this identifier, returning LiveRowCell
    // subclasses.
    auto *cell = static_cast<LiveRowCell *>(tableView->dequeueReusableCell(m_cellIdentifier, path));
    cell->show(Live::rowEntries(entries(), path.row));
    return cell;
}
