#include "platform/ui/TextInput.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>

namespace platform {

namespace {
void makePlain(QWidget *editor)
{
    editor->setAttribute(Qt::WA_TranslucentBackground);
    editor->setAutoFillBackground(false);
    QPalette pal = editor->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(pal);
}

Qt::Alignment alignmentFor(TextAlignment a)
{
    return qtAlignment(a) | Qt::AlignVCenter;
}

// The round grey "x" that empties the field.
class ClearButton : public Button
{
public:
    explicit ClearButton(QWidget *parent)
        : Button(ButtonType::Custom, parent)
    {
        setFrame(QRectF(0, 0, 22, 22));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(180, 180, 186));
        const QRectF c = QRectF(rect()).adjusted(4, 4, -4, -4);
        p.drawEllipse(c);
        p.setPen(QPen(Qt::white, 1.5));
        const QRectF x = c.adjusted(4.5, 4.5, -4.5, -4.5);
        p.drawLine(x.topLeft(), x.bottomRight());
        p.drawLine(x.topRight(), x.bottomLeft());
    }
};
} // namespace

// ---- TextField ----

TextField::TextField(QWidget *parent)
    : Control(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    makePlain(m_edit);
    m_edit->setFont(systemFont(17));
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    setCursor(Qt::IBeamCursor);
    setPlaceholderColor(m_placeholderColor);
    m_clearButton = new ClearButton(this);
    m_clearButton->hide();
    static_cast<Button *>(m_clearButton)
        ->addTarget(
            [this](Control *) {
                if (m_delegate && !m_delegate->textFieldShouldClear(this))
                    return;
                m_edit->clear();
                sendActionsForControlEvents(EditingChanged);
            },
            TouchUpInside);
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        updateModes();
        sendActionsForControlEvents(EditingChanged);
    });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { updateModes(); });
}

TextField::TextField(const QRectF &frame, QWidget *parent)
    : TextField(parent)
{
    setFrame(frame);
}

QString TextField::text() const
{
    return m_edit->text();
}

void TextField::setText(const QString &text)
{
    m_edit->setText(text);
}

QString TextField::placeholder() const
{
    return m_edit->placeholderText();
}

void TextField::setPlaceholder(const QString &text)
{
    m_edit->setPlaceholderText(text);
}

void TextField::setPlaceholderColor(const QColor &color)
{
    m_placeholderColor = color;
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::PlaceholderText, color);
    m_edit->setPalette(pal);
}

QFont TextField::font() const
{
    return m_edit->font();
}

void TextField::setFont(const QFont &font)
{
    m_edit->setFont(font);
}

void TextField::setTextColor(const QColor &color)
{
    m_textColor = color;
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, color);
    m_edit->setPalette(pal);
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    m_edit->setAlignment(alignmentFor(alignment));
}

void TextField::setBorderStyle(TextBorderStyle style)
{
    m_border = style;
    update();
}

bool TextField::isSecureTextEntry() const
{
    return m_edit->echoMode() == QLineEdit::Password;
}

void TextField::setSecureTextEntry(bool secure)
{
    m_edit->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setClearButtonMode(TextFieldViewMode mode)
{
    m_clearMode = mode;
    updateModes();
}

void TextField::setLeftView(QWidget *view)
{
    if (m_leftView && m_leftView != view)
        delete m_leftView.data();
    m_leftView = view;
    if (view)
        view->setParent(this);
    updateModes();
}

void TextField::setLeftViewMode(TextFieldViewMode mode)
{
    m_leftMode = mode;
    updateModes();
}

void TextField::setRightView(QWidget *view)
{
    if (m_rightView && m_rightView != view)
        delete m_rightView.data();
    m_rightView = view;
    if (view)
        view->setParent(this);
    updateModes();
}

void TextField::setRightViewMode(TextFieldViewMode mode)
{
    m_rightMode = mode;
    updateModes();
}

bool TextField::isEditingEnabled() const
{
    return !m_edit->isReadOnly();
}

void TextField::setEditingEnabled(bool enabled)
{
    m_edit->setReadOnly(!enabled);
    m_edit->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
}

bool TextField::shows(TextFieldViewMode mode) const
{
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::Always:
        return true;
    case TextFieldViewMode::WhileEditing:
        return m_editing;
    case TextFieldViewMode::UnlessEditing:
        return !m_editing;
    }
    return false;
}

void TextField::updateModes()
{
    if (m_leftView)
        m_leftView->setVisible(shows(m_leftMode));
    if (m_rightView)
        m_rightView->setVisible(shows(m_rightMode));
    m_clearButton->setVisible(shows(m_clearMode) && !m_edit->text().isEmpty());
    layoutSubviews();
}

void TextField::layoutSubviews()
{
    QRectF r = bounds();
    if (m_border == TextBorderStyle::RoundedRect || m_border == TextBorderStyle::Line)
        r.adjust(7, 0, -7, 0);
    if (m_leftView && m_leftView->isVisibleTo(this)) {
        const QRectF f = frameOf(m_leftView);
        platform::setFrame(m_leftView, QRectF(0, (height() - f.height()) / 2, f.width(), f.height()));
        r.setLeft(f.width());
    }
    if (m_rightView && m_rightView->isVisibleTo(this)) {
        const QRectF f = frameOf(m_rightView);
        platform::setFrame(m_rightView,
                           QRectF(width() - f.width(), (height() - f.height()) / 2, f.width(), f.height()));
        r.setRight(width() - f.width());
    }
    if (m_clearButton->isVisibleTo(this)) {
        platform::setFrame(m_clearButton, QRectF(r.right() - 22, (height() - 22) / 2.0, 22, 22));
        r.setRight(r.right() - 24);
    }
    m_edit->setGeometry(r.toRect());
}

void TextField::paintEvent(QPaintEvent *event)
{
    View::paintEvent(event);
    if (m_border == TextBorderStyle::None)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(204, 204, 204), 1));
    p.setBrush(Qt::white);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_border == TextBorderStyle::RoundedRect)
        p.drawRoundedRect(r, 5, 5);
    else
        p.drawRect(r);
}

void TextField::mousePressEvent(QMouseEvent *event)
{
    becomeFirstResponder();
    Control::mousePressEvent(event);
}

bool TextField::becomeFirstResponder()
{
    if (m_editing)
        return true;
    if (!isEditingEnabled() || (m_delegate && !m_delegate->textFieldShouldBeginEditing(this)))
        return false;
    m_edit->setFocus(Qt::OtherFocusReason);
    if (!m_editing) {
        // Offscreen or inactive windows do not move the focus; editing starts anyway.
        m_editing = true;
        updateModes();
        if (m_delegate)
            m_delegate->textFieldDidBeginEditing(this);
        sendActionsForControlEvents(EditingDidBegin);
    }
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!m_editing)
        return true;
    m_editing = false;
    m_edit->clearFocus();
    updateModes();
    if (m_delegate)
        m_delegate->textFieldDidEndEditing(this);
    sendActionsForControlEvents(EditingDidEnd);
    return true;
}

bool TextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_edit)
        return Control::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (!m_editing) {
            // A window that becomes active hands the keyboard to its first field; on the phone
            // a field begins editing only when it is touched or asked to, so the keyboard stays
            // with the window.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason) {
                m_edit->clearFocus();
                return true;
            }
            if (m_delegate && !m_delegate->textFieldShouldBeginEditing(this)) {
                m_edit->clearFocus();
                return true;
            }
            m_editing = true;
            updateModes();
            if (m_delegate)
                m_delegate->textFieldDidBeginEditing(this);
            sendActionsForControlEvents(EditingDidBegin);
        }
        break;
    case QEvent::FocusOut:
        if (m_editing && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
            && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            resignFirstResponder();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (!m_editing)
                becomeFirstResponder();
            QPointer<TextField> self(this);
            const bool ends = !m_delegate || m_delegate->textFieldShouldReturn(this);
            if (self)
                sendActionsForControlEvents(EditingDidEndOnExit);
            if (self && ends && !m_delegate)
                resignFirstResponder();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return Control::eventFilter(watched, event);
}

// ---- TextView ----

TextView::TextView(QWidget *parent)
    : View(parent)
{
    m_edit = new QPlainTextEdit(this);
    m_edit->setFrameShape(QFrame::NoFrame);
    makePlain(m_edit);
    m_edit->viewport()->setAutoFillBackground(false);
    m_edit->setFont(systemFont(12));
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    connect(m_edit, &QPlainTextEdit::textChanged, this, [this] {
        if (m_delegate && m_edit->hasFocus())
            m_delegate->textViewDidChange(this);
    });
}

TextView::TextView(const QRectF &frame, QWidget *parent)
    : TextView(parent)
{
    setFrame(frame);
}

QString TextView::text() const
{
    return m_edit->toPlainText();
}

void TextView::setText(const QString &text)
{
    m_edit->setPlainText(text);
}

QFont TextView::font() const
{
    return m_edit->font();
}

void TextView::setFont(const QFont &font)
{
    m_edit->setFont(font);
}

void TextView::setTextColor(const QColor &color)
{
    m_textColor = color;
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Text, color);
    m_edit->setPalette(pal);
}

bool TextView::isEditable() const
{
    return !m_edit->isReadOnly();
}

void TextView::setEditable(bool editable)
{
    m_edit->setReadOnly(!editable);
}

bool TextView::becomeFirstResponder()
{
    m_edit->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TextView::resignFirstResponder()
{
    m_edit->clearFocus();
    return true;
}

void TextView::layoutSubviews()
{
    m_edit->setGeometry(rect());
}

bool TextView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && m_delegate) {
        if (event->type() == QEvent::FocusIn)
            m_delegate->textViewDidBeginEditing(this);
        else if (event->type() == QEvent::FocusOut)
            m_delegate->textViewDidEndEditing(this);
    }
    return View::eventFilter(watched, event);
}

} // namespace platform
