#pragma once

#include "service/KVRVideoDetailUrlModel.h"

#include "platform/foundation/WeakDelegate.h"
#include "platform/lists/TableView.h"
#include "platform/lists/TableViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Told when a source was picked, once its logo has been fetched. The receiver is a QObject
// (the title page); it is not owned, and a receiver that has gone is not told.
class SourceTableViewDelegate
{
public:
    virtual ~SourceTableViewDelegate() = default;
    // The logo's address, the picked row (the source's index) and the logo, or a null image
    // when it could not be fetched.
    virtual void sendBackPicture(const QString &logoAddress, int index, const QImage &image) = 0;
};

// One row of the source picker: the source's logo and name.
class SourceTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("sourceTableViewCell");
    explicit SourceTableViewCell(const QString &reuseIdentifier = kReuseIdentifier, QWidget *parent = nullptr);

    platform::Label *name() const { return m_name; }
    platform::ImageView *sourceImageView() const { return m_sourceImageView; }

    void layoutSubviews() override;

private:
    QPointer<platform::Label> m_name;
    QPointer<platform::ImageView> m_sourceImageView;
};

// The source picker: a dimmed overlay over the whole screen with a small centred list of the
// sources (name and logo) and a last row "取消". "取消" closes it; a source closes it at once,
// fetches the source's logo on a background queue and then tells the delegate on the main
// thread, so that the owner switches to that source.
class SourceTableView : public platform::View, public platform::TableViewDataSource, public platform::TableViewDelegate
{
    Q_OBJECT
public:
    using Addresses = QList<std::shared_ptr<KVRVideoDetailUrlModel>>;
    using LogoFetcher = std::function<std::optional<QByteArray>(const QString &address)>;
    static constexpr qreal kRowHeight = 44;
    static constexpr qreal kListWidth = 200;

    // The frame given is replaced by the whole screen.
    SourceTableView(const QRectF &frame, const Addresses &addresses, QWidget *parent = nullptr);
    ~SourceTableView() override;

    SourceTableViewDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(SourceTableViewDelegate *delegate) { m_delegate = delegate; }
    const Addresses &sourceArray() const { return m_sourceArray; }
    platform::TableView *table() const { return m_table; }

    // Builds the list and puts the overlay on the view, once the present event (the tap on
    // the source button) has been handled.
    void showsourceView(platform::View *view);
    void drawTableView();
    // Takes the overlay away (it is destroyed afterwards).
    void dismiss();

    // The address of a source's logo: a relative picture of the service completed with the
    // service's base address and "/TundraStage", a full address as it is.
    static QString logoAddress(const KVRVideoDetailUrlModel &address);
    // Replaces the logo fetch of a pick (tests); an empty function restores the HTTP fetch.
    static void setLogoFetcher(LogoFetcher fetcher);

    // platform::TableViewDataSource / TableViewDelegate
    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;
    std::optional<qreal> heightForRow(platform::TableView *tableView, const platform::IndexPath &indexPath) override;

private:
    Addresses m_sourceArray;
    QPointer<platform::TableView> m_table;
    platform::WeakDelegate<SourceTableViewDelegate> m_delegate;
};
