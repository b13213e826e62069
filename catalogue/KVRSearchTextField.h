#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

#include <functional>

namespace platform {
class ViewController;
}

class KVRSearchTextField;

class KVRSearchTextFieldDelegate
{
public:
    virtual ~KVRSearchTextFieldDelegate() = default;
    // After any editing change of the text.
    virtual void KVRSearchFieldSearchValueChanged(KVRSearchTextField *field, platform::TextField *text) = 0;
    // The return key; the answer goes back to the text field.
    virtual bool KVRSearchFieldTextFieldShouldReturn(KVRSearchTextField *field, platform::TextField *text) = 0;
    // After the clear button emptied the text.
    virtual void KVRSearchFieldClearClick(KVRSearchTextField *field, platform::Button *button) = 0;
};

// The editable search field of the search and results screens: a rounded dark box with the
// text, a search icon at the right and a clear button that shows while there is text. The
// screens show and hide the icon themselves.
class KVRSearchTextField : public platform::View, public platform::TextFieldDelegate
{
    Q_OBJECT
public:
    explicit KVRSearchTextField(const QRectF &frame, QWidget *parent = nullptr);

    // The navigation bar of both search screens: this field as the title (the bar's width less
    // 115 points) and a white "搜索" button at the right that calls `search`. Answers the field;
    // `button` gets the button when asked for.
    static KVRSearchTextField *installInNavigationBar(platform::ViewController *screen,
                                                      KVRSearchTextFieldDelegate *delegate,
                                                      std::function<void()> search,
                                                      platform::Button **button = nullptr);

    platform::TextField *Field() const { return m_Field; }
    platform::ImageView *vi() const { return m_vi; }
    platform::Button *clearBtn() const { return m_clearBtn; }
    KVRSearchTextFieldDelegate *delegate() const { return m_delegate; }
    void setDelegate(KVRSearchTextFieldDelegate *delegate) { m_delegate = delegate; }

    void SearchValueChanged();
    void clearClicked();
    bool textFieldShouldReturn(platform::TextField *field) override;

private:
    void submitViews();

    platform::TextField *m_Field = nullptr;
    platform::ImageView *m_vi = nullptr;
    platform::Button *m_clearBtn = nullptr;
    KVRSearchTextFieldDelegate *m_delegate = nullptr;
};
