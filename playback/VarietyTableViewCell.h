#pragma once

#include "service/ReplyValue.h"

#include "platform/lists/TableViewCell.h"
#include "platform/ui/Label.h"

#include <QPointer>

// One row of a variety title's episode list: a bordered label with the episode's tag and
// introduction, in the accent colour for the current episode. Rows are 44 points high.
class VarietyTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 44;
    static inline const QString kReuseIdentifier = QStringLiteral("VarietyTableViewCell");

    explicit VarietyTableViewCell(const QString &reuseIdentifier = kReuseIdentifier, QWidget *parent = nullptr);

    platform::Label *name() const { return m_name; }

    // The label shows the tag followed directly by the introduction (an absent one adds
    // nothing), on the accent colour when the row is the current episode, else on white.
    void fill(const OptionalText &tag, const OptionalText &introduction, bool current);

    void layoutSubviews() override;

private:
    QPointer<platform::Label> m_name;
};
