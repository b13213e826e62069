#pragma once

#include "platform/lists/TableViewCell.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Label.h"

#include <QPointer>

// A settings row with a text on the left and a switch on the right. No screen uses it yet.
class SettingsTableViewCell : public platform::TableViewCell
{
    Q_OBJECT
public:
    explicit SettingsTableViewCell(const QString &reuseIdentifier = {}, QWidget *parent = nullptr);

    platform::Label *text() const { return m_text; }
    platform::Switch *switchBtn() const { return m_switchBtn; }

    void layoutSubviews() override;

private:
    QPointer<platform::Label> m_text;
    QPointer<platform::Switch> m_switchBtn;
};
