#pragma once

#include "platform/lists/CollectionView.h"
#include "platform/ui/Button.h"

#include <QPointer>

// The episode button of the landscape episode panel. The button only shows the episode: it
// lets taps through, so a tap selects the cell and the grid reports the pick.
class CollectionViewCell : public platform::CollectionViewCell
{
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("CollectionViewCellindentfly");

    explicit CollectionViewCell(const QString &reuseIdentifier = kReuseIdentifier, QWidget *parent = nullptr);

    platform::Button *SelectBtn() const { return m_SelectBtn; }
    bool isSelect() const { return m_isSelect; }
    void setIsSelect(bool select) { m_isSelect = select; }

    // The button titled for the episode, on the accent colour when it is the marked one,
    // else clear.
    void fill(const QString &title, bool marked);

    void layoutSubviews() override;

private:
    QPointer<platform::Button> m_SelectBtn;
    bool m_isSelect = false;
};
