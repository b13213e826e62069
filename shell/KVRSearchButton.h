#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

// The search box look-alike of the navigation bars: a rounded dark field that cannot be
// edited, showing "搜索" or a text the screen sets, with the search icon at its right. The
// screens that show it put their own tap handling on it.
class KVRSearchButton : public platform::View
{
    Q_OBJECT
public:
    explicit KVRSearchButton(const QRectF &frame, QWidget *parent = nullptr);

    void submitViews();

    platform::TextField *Field() const { return m_Field; }
    void setField(platform::TextField *field) { m_Field = field; }
    platform::ImageView *vi() const { return m_vi; }
    void setVi(platform::ImageView *view) { m_vi = view; }

private:
    platform::TextField *m_Field = nullptr;
    platform::ImageView *m_vi = nullptr;
};
