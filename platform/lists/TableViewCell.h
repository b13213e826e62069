#pragma once

#include "platform/ui/EdgeInsets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QString>

#include <optional>

namespace platform {

enum class TableViewCellStyle {
    Default, // image, title
    Value1, // title on the left, grey detail on the right
    Value2, // small blue title in a left column, detail beside it
    Subtitle, // image, title with a smaller detail line under it
};

enum class TableViewCellAccessoryType { None, DisclosureIndicator };
enum class TableViewCellSelectionStyle { None, Default };

// One row of a table view. Custom content goes into contentView(); the standard labels and
// image are made by the style. The table view owns its cells and hands them out again by
// reuse identifier.
class TableViewCell : public View
{
    Q_OBJECT
public:
    static constexpr qreal kMargin = 15;
    static constexpr qreal kEditingIndent = 38;
    static constexpr qreal kAccessoryWidth = 33;

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, const QString &reuseIdentifier = {},
                           QWidget *parent = nullptr);

    TableViewCellStyle style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }

    View *contentView() const { return m_contentView; }
    Label *textLabel() const { return m_textLabel; }
    // None for the default style.
    Label *detailTextLabel() const { return m_detailLabel; }
    ImageView *imageView() const { return m_imageView; }

    TableViewCellAccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(TableViewCellAccessoryType type);
    TableViewCellSelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(TableViewCellSelectionStyle style);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated = false);
    // Whether the cell shows the round selection mark at its left while editing.
    bool showsSelectionCircle() const { return m_editing && m_selectionCircle; }
    void setShowsSelectionCircle(bool shows);

    // The separator under the cell runs from its left inset to its right inset; unset, the
    // table's inset applies.
    std::optional<EdgeInsets> separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets &inset) { m_separatorInset = inset; }
    EdgeInsets layoutMargins() const { return m_layoutMargins; }
    void setLayoutMargins(const EdgeInsets &margins);

    // The line under the cell, set by the list from its separator style, colour and insets.
    void setSeparatorLine(bool shown, const QColor &color, qreal left, qreal right);

    // Called before the table hands the cell out again.
    virtual void prepareForReuse();

    void layoutSubviews() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TableViewCellStyle m_style;
    QString m_reuseIdentifier;
    View *m_contentView = nullptr;
    Label *m_textLabel = nullptr;
    Label *m_detailLabel = nullptr;
    ImageView *m_imageView = nullptr;
    TableViewCellAccessoryType m_accessory = TableViewCellAccessoryType::None;
    TableViewCellSelectionStyle m_selectionStyle = TableViewCellSelectionStyle::Default;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_editing = false;
    bool m_selectionCircle = false;
    std::optional<EdgeInsets> m_separatorInset;
    EdgeInsets m_layoutMargins {0, kMargin, 0, kMargin};
    bool m_separatorShown = false;
    QColor m_separatorColor;
    qreal m_separatorLeft = 0;
    qreal m_separatorRight = 0;
};

} // namespace platform
