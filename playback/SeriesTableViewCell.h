#pragma once

#include "platform/foundation/WeakDelegate.h"
#include "platform/lists/TableViewCell.h"
#include "platform/ui/Button.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class SeriesTableViewCell;

// Told when an episode button of a series row is tapped. The receiver is a QObject (the
// title page).
class SeriesTableViewCellDelegate
{
public:
    virtual ~SeriesTableViewCellDelegate() = default;
    // The button's index in its row, 0 to 4.
    virtual void seriesTableViewBtnDelegate(SeriesTableViewCell *cell, int index) = 0;
};

// One row of a series' episode list: five numbered buttons (tags 1 to 5) on grey 238, the
// current episode's button in the accent colour.
class SeriesTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static constexpr int kButtonsPerRow = 5;
    static inline const QString kReuseIdentifier = QStringLiteral("seriesTableViewCell");

    // The buttons are laid out for the screen's width at the time.
    explicit SeriesTableViewCell(const QString &reuseIdentifier = kReuseIdentifier, QWidget *parent = nullptr);

    // The height of a row for a screen `screenWidth` wide: (W - 10) / 10 + 3.
    static qreal rowHeight(qreal screenWidth);

    SeriesTableViewCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(SeriesTableViewCellDelegate *delegate) { m_delegate = delegate; }

    // The button with the tag (1 to 5), or none.
    platform::Button *button(int tag) const;

    // A tap on a button: the delegate hears the button's tag - 1.
    void btnclick(platform::Button *button);
    // Every button white.
    void clearButtonBackgrounds();
    // Every button white, then the one with the tag in the accent colour.
    void setButtonBackground(int tag);
    void setButtonTitle(const QString &title, int tag);
    // Shows the first n buttons and hides the rest (all shown for n of 5 or more).
    void setCellNumber(int n);

    // Fills row `row` of a page whose episodes have the given tags: titles, the buttons the
    // row needs, and the highlight on the button at page position `currentPosition` (-1 or a
    // position outside the row: none).
    void fillRow(const QStringList &pageTags, int row, int currentPosition);

private:
    QList<QPointer<platform::Button>> m_buttons;
    platform::WeakDelegate<SeriesTableViewCellDelegate> m_delegate;
};
