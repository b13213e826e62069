/*
 * Shows the source picker as a dim, screen-sized overlay holding a centred table. The table has
 * one row per source and a final cancel row, and the overlay is both its data source and its
 * delegate. showsourceView defers building and attaching to the main queue, and drawTableView
 * builds the table only once. Picking a source dismisses the overlay at once while a background
 * task fetches the source's logo and posts the image to the delegate on the main thread. The fetch
 * goes through a replaceable fetcher guarded by a mutex.
 */
#include "playback/SourceTableView.h"

#include "playback/BlockingFetch.h"
#include "shell/PictureLoading.h"

#include "resources/Images.h"
#include "service/ServiceConfig.h"

#include "platform/ui/BackInput.h"
#include "platform/ui/Scheduler.h"
#include "platform/ui/Window.h"

#include <mutex>

namespace {

// Guards the shared fetcher, since setLogoFetcher and background picks can reach it from different
// threads.
std::mutex fetcherMutex;
SourceTableView::LogoFetcher &logoFetcher()
{
    static SourceTableView::LogoFetcher fetcher;
    return fetcher;
}

// Copies the fetcher under the lock and calls it outside, so a slow fetch holds no lock. An empty
// fetcher falls back to the blocking HTTP fetch.
std::optional<QByteArray> fetchLogo(const QString &address)
{
    SourceTableView::LogoFetcher fetcher;
    {
        std::lock_guard lock(fetcherMutex);
        fetcher = logoFetcher();
    }
    return fetcher ? fetcher(address) : fetchBytesBlocking(address);
}

} // namespace

SourceTableViewCell::SourceTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, reuseIdentifier, parent)
{
    auto *logo = new platform::ImageView(contentView());
    logo->setContentMode(platform::ContentMode::ScaleAspectFit);
    m_sourceImageView = logo;
    auto *label = new platform::Label(contentView());
    label->setFont(platform::systemFont(15));
    label->setTextColor(Qt::black);
    m_name = label;
}

void SourceTableViewCell::layoutSubviews()
{
    platform::TableViewCell::layoutSubviews();
    const QRectF bounds = contentView()->rect();
    // The logo gets a 30-wide box inset 7 from top and bottom. The name starts at x 55, 10 past
    // the logo, and keeps 10 free on the right. In a 200 by 44 row, the logo is 30 by 30 and the
    // name is 135 wide.
    m_sourceImageView->setFrame(QRectF(15, 7, 30, bounds.height() - 14));
    m_name->setFrame(QRectF(55, 0, bounds.width() - 65, bounds.height()));
}

SourceTableView::SourceTableView(const QRectF &, const Addresses &addresses, QWidget *parent)
    : platform::View(platform::screenBounds(), parent)
    , m_sourceArray(addresses)
{
    setBackgroundColor(QColor(0, 0, 0, qRound(255 * 0.1)));
}

SourceTableView::~SourceTableView() = default;

QString SourceTableView::logoAddress(const KVRVideoDetailUrlModel &address)
{
    // A picture starting with "http" is used as it is. Any other picture, or none, is appended to
    // the base address and "/TundraStage", so a missing picture yields just that prefix.
    const OptionalText picture = address.Resource() ? address.Resource()->Picture() : std::nullopt;
    if (picture && picture->startsWith(QLatin1String("http")))
        return *picture;
    return ServiceConfig::baseAddress() + QStringLiteral("/TundraStage") + picture.value_or(QString());
}

void SourceTableView::setLogoFetcher(LogoFetcher fetcher)
{
    std::lock_guard lock(fetcherMutex);
    logoFetcher() = std::move(fetcher);
}

void SourceTableView::showsourceView(platform::View *view)
{
    QPointer<platform::View> target(view);
    // The target is checked again inside the task because it may be gone by the time the task
    // runs.
    platform::Scheduler::shared().runOnMain(
        [this, target] {
            if (!target)
                return;
            drawTableView();
            target->addSubview(this);
            // The desktop's back keys close it, as its "取消" row does.
            platform::setBackAction(this, [this] { dismiss(); });
            show();
            raise();
        },
        this);
}

void SourceTableView::drawTableView()
{
    // The table is built only once; later presentations reuse it.
    if (m_table)
        return;
    const qreal count = m_sourceArray.size();
    // One row per source plus the cancel row. Three sources give 4 × 44 = 176, and the list is
    // centred both ways in the overlay.
    const qreal height = kRowHeight * count + kRowHeight;
    const QRectF frame((width() / 2) - kListWidth / 2, (this->height() - height) / 2, kListWidth, height);
    auto *table = new platform::TableView(frame, platform::TableViewStyle::Plain, this);
    table->setSeparatorInset(platform::EdgeInsets {0, 0, 0, 0});
    table->setLayoutMargins(platform::EdgeInsets {0, 0, 0, 0});
    table->setBackgroundColor(Qt::white);
    table->setBorderWidth(2);
    table->setBorderColor(QColor(192, 192, 192));
    table->setClipsToBounds(true);
    table->setDataSource(this);
    table->setDelegate(this);
    m_table = table;
    table->reloadData();
}

void SourceTableView::dismiss()
{
    hide();
    removeFromSuperview();
    deleteLater();
}

int SourceTableView::numberOfRows(platform::TableView *, int)
{
    return int(m_sourceArray.size()) + 1;
}

std::optional<qreal> SourceTableView::heightForRow(platform::TableView *, const platform::IndexPath &)
{
    return kRowHeight;
}

platform::TableViewCell *SourceTableView::cellForRow(platform::TableView *tableView,
                                                     const platform::IndexPath &indexPath)
{
    auto *cell
        = qobject_cast<SourceTableViewCell *>(tableView->dequeueReusableCell(SourceTableViewCell::kReuseIdentifier));
    if (!cell)
        cell = new SourceTableViewCell;
    cell->setSeparatorInset(platform::EdgeInsets {0, 0, 0, 0});
    cell->setLayoutMargins(platform::EdgeInsets {0, 0, 0, 0});
    const int row = indexPath.row;
    // Rows at or past the source count are the cancel row. Its logo view is cleared and hidden, so
    // a reused source cell shows no stale logo.
    if (row >= m_sourceArray.size()) {
        cell->name()->setText(QStringLiteral("取消"));
        cell->sourceImageView()->setImage(QPixmap());
        cell->sourceImageView()->setHidden(true);
        return cell;
    }
    const auto &address = m_sourceArray.at(row);
    // Unhidden again in case this cell last served as the cancel row.
    cell->sourceImageView()->setHidden(false);
    cell->name()->setText(address && address->Resource() ? address->Resource()->Name().value_or(QString()) : QString());
    PictureLoading::setKvrImageWithURL(cell->sourceImageView(), address ? logoAddress(*address) : QString(),
                                       resources::image(QStringLiteral("默认加载图")));
    return cell;
}

void SourceTableView::didSelectRow(platform::TableView *, const platform::IndexPath &indexPath)
{
    const int row = indexPath.row;
    // The cancel row, an out-of-range row or a null source only closes the picker.
    if (row < 0 || row >= m_sourceArray.size() || !m_sourceArray.at(row)) {
        dismiss();
        return;
    }
    const QString address = logoAddress(*m_sourceArray.at(row));
    // The owner is told even after this overlay has gone; an owner that went away is not.
    platform::WeakDelegate<SourceTableViewDelegate> delegate = m_delegate;
    platform::Scheduler::shared().runInBackground(platform::Priority::High, [address, row, delegate] {
        const std::optional<QByteArray> bytes = fetchLogo(address);
        // A failed fetch or bytes that do not decode give a null image, which the delegate still
        // receives.
        const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
        platform::Scheduler::shared().runOnMain([address, row, image, delegate] {
            if (SourceTableViewDelegate *target = delegate.get())
                target->sendBackPicture(address, row, image);
        });
    });
    dismiss();
}
