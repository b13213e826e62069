/*
 * Declares a one-line text field and a multi-line text view, each built around a Qt editor widget
 * reached through editor() and each reporting to an optional delegate. TextField is a Control, so
 * besides its delegate it also sends control events. TextView is a plain View, so its delegate
 * hooks are how it reports editing. Both override eventFilter and layoutSubviews, and both hold
 * their delegate as a plain pointer they do not own.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

class QLineEdit;
class QPlainTextEdit;

namespace platform {

class TextField;

// Every hook has a default body, so a subclass overrides only the hooks it needs. The bool hooks
// all answer true unless overridden.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField *) { return true; }
    virtual void textFieldDidBeginEditing(TextField *) {}
    virtual void textFieldDidEndEditing(TextField *) {}
    // Whether the return key ends editing (it is reported either way).
    virtual bool textFieldShouldReturn(TextField *) { return true; }
    virtual bool textFieldShouldClear(TextField *) { return true; }
};

enum class ReturnKeyType { Default, Go, Search, Send, Done, Next };
// Shared by the clear button and the left and right views. All three start at Never.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None, Line, RoundedRect };

// A one-line editable text. Editing sends EditingDidBegin, EditingChanged (every change),
// EditingDidEnd and, on the return key, EditingDidEndOnExit; the delegate hears the same.
class TextField : public Control
{
    Q_OBJECT
public:
    explicit TextField(QWidget *parent = nullptr);
    explicit TextField(const QRectF &frame, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const;
    void setPlaceholder(const QString &text);
    QColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const QColor &color);
    QFont font() const;
    void setFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    TextBorderStyle borderStyle() const { return m_border; }
    void setBorderStyle(TextBorderStyle style);
    ReturnKeyType returnKeyType() const { return m_returnKey; }
    // Only stores the value. Unlike the other setters, it is defined inline and triggers no
    // update.
    void setReturnKeyType(ReturnKeyType type) { m_returnKey = type; }
    bool isSecureTextEntry() const;
    void setSecureTextEntry(bool secure);
    TextFieldViewMode clearButtonMode() const { return m_clearMode; }
    void setClearButtonMode(TextFieldViewMode mode);
    // Views at the ends of the field (taken over), shown according to their modes.
    QWidget *leftView() const { return m_leftView; }
    void setLeftView(QWidget *view);
    void setLeftViewMode(TextFieldViewMode mode);
    QWidget *rightView() const { return m_rightView; }
    void setRightView(QWidget *view);
    void setRightViewMode(TextFieldViewMode mode);
    bool isEditingEnabled() const;
    void setEditingEnabled(bool enabled);

    TextFieldDelegate *delegate() const { return m_delegate; }
    // Stored as a plain pointer and not owned. The delegate must outlive the field, or be cleared
    // with setDelegate(nullptr) before it is destroyed.
    void setDelegate(TextFieldDelegate *delegate) { m_delegate = delegate; }

    bool isEditing() const { return m_editing; }
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // The editor inside (tests type into it).
    QLineEdit *editor() const { return m_edit; }
    bool keepsTaps() const override { return false; }

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void updateModes();
    bool shows(TextFieldViewMode mode) const;

    QLineEdit *m_edit = nullptr;
    QColor m_placeholderColor = QColor(199, 199, 205);
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    TextBorderStyle m_border = TextBorderStyle::None;
    ReturnKeyType m_returnKey = ReturnKeyType::Default;
    TextFieldViewMode m_clearMode = TextFieldViewMode::Never;
    TextFieldViewMode m_leftMode = TextFieldViewMode::Never;
    TextFieldViewMode m_rightMode = TextFieldViewMode::Never;
    // QPointer members become null on their own if the accessory widget is deleted elsewhere, so
    // the getters then return nullptr instead of a dangling pointer.
    QPointer<QWidget> m_leftView, m_rightView;
    QWidget *m_clearButton = nullptr;
    TextFieldDelegate *m_delegate = nullptr;
    bool m_editing = false;
};

class TextView;

// Unlike TextFieldDelegate, this has only notifications and no hooks that return a decision. Each
// one does nothing by default.
class TextViewDelegate
{
public:
    virtual ~TextViewDelegate() = default;
    virtual void textViewDidBeginEditing(TextView *) {}
    virtual void textViewDidChange(TextView *) {}
    virtual void textViewDidEndEditing(TextView *) {}
};

// Multi-line text, editable or not, scrolling vertically.
class TextView : public View
{
    Q_OBJECT
public:
    // TextView derives from View rather than Control, so it has none of TextField's control
    // events.
    explicit TextView(QWidget *parent = nullptr);
    explicit TextView(const QRectF &frame, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QFont font() const;
    void setFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    bool isEditable() const;
    void setEditable(bool editable);
    TextViewDelegate *delegate() const { return m_delegate; }
    // As with TextField, this is a plain pointer that the view does not own.
    void setDelegate(TextViewDelegate *delegate) { m_delegate = delegate; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    // The inner QPlainTextEdit, exposed so callers can reach the editor directly.
    QPlainTextEdit *editor() const { return m_edit; }

protected:
    void layoutSubviews() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_edit = nullptr;
    QColor m_textColor = Qt::black;
    TextViewDelegate *m_delegate = nullptr;
};

} // namespace platform
