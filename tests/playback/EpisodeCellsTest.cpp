/*
 * Checks the episode cells of the playback screen: the series cell's row of five numbered buttons,
 * with its row filling and highlighting, the variety cell's label and the collection cell's
 * button. A button counts as highlighted when its background equals kAccent. shown() turns a
 * series cell into one line of text, so each row case compares with a literal. Cells get a plain
 * QWidget as parent, which owns them, and taps go through platform::testing::tap to the cell's
 * delegate.
 */
#include "playback/CollectionViewCell.h"
#include "playback/SeriesTableViewCell.h"
#include "playback/VarietyTableViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The highlight colour the cells are expected to use; shown() and the tests compare backgrounds
// against it.
const QColor kAccent(46, 148, 220);

// Records each (cell, index) pair a series cell reports, in tap order. Being a QObject as well
// matters for the test where the delegate is destroyed and must no longer be called.
class PickRecorder : public QObject, public SeriesTableViewCellDelegate
{
public:
    QList<QPair<SeriesTableViewCell *, int>> picks;
    void seriesTableViewBtnDelegate(SeriesTableViewCell *cell, int index) override { picks.append({cell, index}); }
};

// Returns "1" up to count as strings; a count of 0 or less gives an empty list.
QStringList tags(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QString::number(i);
    return list;
}

// Which buttons show, with their titles, "-" for a hidden one and "*" after the highlighted one.
QString shown(const SeriesTableViewCell &cell)
{
    QStringList parts;
    // All five tags are read whatever the row holds, e.g. "6 7 - - -" for the second row of seven
    // episodes.
    for (int tag = 1; tag <= 5; ++tag) {
        const platform::Button *button = cell.button(tag);
        if (button->isHidden())
            parts << QStringLiteral("-");
        else
            parts << button->titleForState(platform::StateNormal)
                    + (button->backgroundColor() == kAccent ? QStringLiteral("*") : QString());
    }
    return parts.join(' ');
}

} // namespace

TEST(SeriesCell, FiveNumberedButtonsReportTheirIndex)
{
    QWidget window;
    window.resize(375, 667);
    auto *cell = new SeriesTableViewCell(SeriesTableViewCell::kReuseIdentifier, &window);
    cell->setFrame(QRectF(0, 0, 375, SeriesTableViewCell::rowHeight(375)));
    window.show();
    // A row is 39.5 high for a width of 375. Each button is 36.5 tall at y 2, and of the 75 pixels
    // each one takes (375 / 5), 73 are drawn, leaving a 2-pixel gap.
    EXPECT_DOUBLE_EQ(SeriesTableViewCell::rowHeight(375), 39.5);
    EXPECT_EQ(cell->backgroundColor(), QColor(238, 238, 238));
    for (int tag = 1; tag <= 5; ++tag) {
        const platform::Button *button = cell->button(tag);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->tag(), tag);
        EXPECT_EQ(button->frame(), QRectF((tag - 1) * 75, 2, 73, 36.5));
        EXPECT_EQ(button->backgroundColor(), QColor(Qt::white));
        EXPECT_DOUBLE_EQ(button->cornerRadius(), 2);
    }
    // Tags outside 1..5 have no button.
    EXPECT_EQ(cell->button(0), nullptr);
    EXPECT_EQ(cell->button(6), nullptr);

    PickRecorder recorder;
    cell->setDelegate(&recorder);
    // Tag 3 reports index 2 and tag 5 reports 4: the reported index is the tag minus one.
    platform::testing::tap(cell->button(3));
    platform::testing::tap(cell->button(5));
    ASSERT_EQ(recorder.picks.size(), 2);
    EXPECT_EQ(recorder.picks[0], qMakePair(cell, 2));
    EXPECT_EQ(recorder.picks[1], qMakePair(cell, 4));

    // A delegate that went away is not called.
    {
        PickRecorder gone;
        cell->setDelegate(&gone);
    }
    platform::testing::tap(cell->button(1));
    EXPECT_EQ(recorder.picks.size(), 2);
}

TEST(SeriesCell, RowsOfAPageAsATable)
{
    struct Case
    {
        const char *name;
        int pageSize;
        int row;
        int current; // page position of the current episode, -1 when it is on another page
        const char *expected;
    };
    // row picks a group of five from the page, so row 1 of 7 shows 6 and 7 and hides the rest.
    // current is a 0-based page position: 6 marks the button titled 7, and -1 marks none. Titles
    // count from 1 within the page, so the third page of 45 still shows 1 to 5.
    const Case cases[] = {
        {"7 episodes, first row", 7, 0, 0, "1* 2 3 4 5"},
        {"7 episodes, last row of two", 7, 1, 0, "6 7 - - -"},
        {"7 episodes, current in the last row", 7, 1, 6, "6 7* - - -"},
        {"full page, last row", 20, 3, 19, "16 17 18 19 20*"},
        {"full page, current on another page", 20, 3, -1, "16 17 18 19 20"},
        {"45 episodes, page 3 (41~45)", 5, 0, 1, "1 2* 3 4 5"},
        {"one short row", 3, 0, 2, "1 2 3* - -"},
    };
    QWidget window;
    auto *cell = new SeriesTableViewCell(SeriesTableViewCell::kReuseIdentifier, &window);
    // One cell through every case, as the list reuses it: a row of five after a short row
    // shows all five again.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cell->fillRow(tags(c.pageSize), c.row, c.current);
        EXPECT_EQ(shown(*cell), QString::fromLatin1(c.expected));
    }
}

TEST(SeriesCell, HighlightCalls)
{
    SeriesTableViewCell cell;
    cell.setButtonTitle(QStringLiteral("第1集"), 1);
    EXPECT_EQ(cell.button(1)->titleForState(platform::StateNormal), QStringLiteral("第1集"));
    cell.setButtonBackground(4);
    EXPECT_EQ(cell.button(4)->backgroundColor(), kAccent);
    // Highlighting button 2 clears button 4, so only one button is accent-coloured at a time.
    cell.setButtonBackground(2);
    EXPECT_EQ(cell.button(4)->backgroundColor(), QColor(Qt::white));
    EXPECT_EQ(cell.button(2)->backgroundColor(), kAccent);
    cell.clearButtonBackgrounds();
    EXPECT_EQ(cell.button(2)->backgroundColor(), QColor(Qt::white));
    // setCellNumber(2) keeps buttons 1 and 2 and hides from 3 on; setting 5 shows them again.
    cell.setCellNumber(2);
    EXPECT_TRUE(cell.button(3)->isHidden());
    EXPECT_FALSE(cell.button(2)->isHidden());
    cell.setCellNumber(5);
    EXPECT_FALSE(cell.button(3)->isHidden());
}

TEST(VarietyCell, TagAndIntroductionOnTheCurrentColour)
{
    QWidget window;
    auto *cell = new VarietyTableViewCell(VarietyTableViewCell::kReuseIdentifier, &window);
    cell->setFrame(QRectF(0, 0, 375, VarietyTableViewCell::kRowHeight));
    platform::Label *label = cell->name();
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(label->borderWidth(), 1);
    EXPECT_EQ(label->borderColor(), QColor(209, 209, 209));
    EXPECT_TRUE(label->clipsToBounds());
    EXPECT_EQ(cell->selectionStyle(), platform::TableViewCellSelectionStyle::None);
    // The label must lie wholly inside the content view.
    EXPECT_TRUE(cell->contentView()->rect().contains(label->geometry()));

    struct Case
    {
        OptionalText tag;
        OptionalText introduction;
        bool current;
        QString text;
        QColor background;
    };
    // The text is the tag followed by the introduction, and either may be absent; a current
    // episode gets the accent background.
    const Case cases[] = {
        {QStringLiteral("第26期"), QStringLiteral("嘉宾访谈"), false, QStringLiteral("第26期嘉宾访谈"), Qt::white},
        {QStringLiteral("第26期"), std::nullopt, true, QStringLiteral("第26期"), kAccent},
        {std::nullopt, QStringLiteral("花絮"), false, QStringLiteral("花絮"), Qt::white},
    };
    for (const Case &c : cases) {
        cell->fill(c.tag, c.introduction, c.current);
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(label->backgroundColor(), c.background);
    }
}

TEST(PanelEpisodeCell, ButtonShowsTheEpisodeAndLetsTheTapThrough)
{
    QWidget window;
    auto *cell = new CollectionViewCell(CollectionViewCell::kReuseIdentifier, &window);
    cell->setFrame(QRectF(0, 0, 66, 41));
    platform::Button *button = cell->SelectBtn();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("CollectionViewCellindentfly"));
    // The button ignores input, so a tap reaches the cell itself.
    EXPECT_FALSE(button->userInteractionEnabled());
    EXPECT_DOUBLE_EQ(button->borderWidth(), 0.5);
    EXPECT_EQ(button->borderColor(), QColor(179, 179, 179));
    EXPECT_DOUBLE_EQ(button->cornerRadius(), 2);
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_EQ(button->frame(), QRectF(cell->contentView()->rect()));

    cell->fill(QStringLiteral("第3集"), true);
    EXPECT_EQ(button->titleForState(platform::StateNormal), QStringLiteral("第3集"));
    EXPECT_EQ(button->backgroundColor(), kAccent);
    cell->fill(QStringLiteral("第4集"), false);
    // A non-current episode gets a fully transparent background, and filling does not mark the
    // cell selected.
    EXPECT_EQ(button->backgroundColor().alpha(), 0);
    EXPECT_FALSE(cell->isSelect());
}
