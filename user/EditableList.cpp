#include "user/EditableList.h"

#include "resources/Images.h"

#include "platform/ui/Gesture.h"
#include "platform/ui/Window.h"

namespace {

const QColor kBlue(46, 148, 220);
const QColor kBarTextGrey(207, 207, 207);
const QString kEditImage = QStringLiteral("最近-删除");

} // namespace

EditableList::EditableList(platform::ViewController *screen, const Look &look,
                           platform::TableViewDataSource *dataSource, platform::TableViewDelegate *delegate)
    : QObject(screen)
    , m_screen(screen)
{
    platform::View *view = screen->view();
    const QRectF bounds = view->bounds();

    m_table = new platform::TableView(bounds, platform::TableViewStyle::Plain, view);
    m_table->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_table->setRowHeight(look.rowHeight);
    m_table->setAllowsMultipleSelectionDuringEditing(true);
    m_table->setSeparatorInset({0, 0, 0, 0});

    m_emptyView = new platform::View(bounds, view);
    m_emptyView->setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    m_emptyView->setBackgroundColor(Qt::white);
    const QPixmap empty = resources::image(look.emptyImage);
    m_emptyImage = new platform::ImageView(empty, m_emptyView);
    m_emptyImage->setFrame(QRectF((bounds.width() - empty.width()) / 2, bounds.height() * 0.3 - empty.height() / 2,
                                  empty.width(), empty.height()));
    if (look.emptyImageTappable) {
        m_emptyImage->setUserInteractionEnabled(true);
        new platform::TapGestureRecognizer(m_emptyImage, [this](platform::GestureRecognizer *) { emit emptyTapped(); });
    } else {
        m_emptyView->setUserInteractionEnabled(false);
    }
    m_emptyView->setHidden(true);

    auto *button = new platform::Button(platform::ButtonType::System);
    button->setFrame(QRectF(0, 0, 40, 25));
    button->setImage(resources::image(kEditImage));
    button->setTitleColor(kBarTextGrey);
    button->addTarget([this](platform::Control *) { emit editTapped(); }, platform::TouchUpInside, this);
    m_editButton = button;
    screen->navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(button));

    const QRectF screenBounds = platform::screenBounds();
    const qreal W = screenBounds.width();
    m_bar = new platform::View(QRectF(0, screenBounds.height() - look.barAboveBottom, W, look.barHeight), view);
    m_bar->setBackgroundColor(Qt::white);
    m_bar->setHidden(true);
    const qreal margin = W * look.marginRatio;
    const qreal width = W * look.widthRatio + look.widthPoints;
    auto makeButton = [&](qreal x, const QString &title, const QColor &colour, void (EditableList::*tapped)()) {
        auto *made = new platform::Button(platform::ButtonType::System, m_bar);
        made->setFrame(QRectF(x, 0, width, look.buttonHeight));
        made->setBackgroundColor(Qt::white);
        made->setTitle(title);
        made->setTitleColor(colour);
        made->addTarget([this, tapped](platform::Control *) { emit(this->*tapped)(); }, platform::TouchUpInside, this);
        return made;
    };
    m_selectAll = makeButton(margin, QStringLiteral("全选"), look.selectAllColour, &EditableList::selectAllTapped);
    m_delete = makeButton(W - margin - width, QStringLiteral("删除"), look.deleteColour, &EditableList::deleteTapped);
    auto *line = new platform::View(QRectF(W / 2, (look.barHeight - 30) / 2, 1, 30), m_bar);
    line->setBackgroundColor(kBlue);

    m_table->setDataSource(dataSource);
    m_table->setDelegate(delegate);
}

void EditableList::setEmpty(bool empty)
{
    if (m_emptyView)
        m_emptyView->setHidden(!empty);
}

void EditableList::showEditing(bool editing, bool barShown)
{
    if (m_table && m_table->isEditing() != editing)
        m_table->setEditing(editing, true);
    if (m_bar) {
        m_bar->setHidden(!barShown);
        if (barShown)
            m_bar->raise();
    }
    if (m_editButton) {
        m_editButton->setTitle(editing ? QStringLiteral("取消") : QString());
        m_editButton->setImage(editing ? QPixmap() : resources::image(kEditImage));
    }
}

void EditableList::setButtonTitles(const QString &selectAll, const QString &remove)
{
    if (m_selectAll)
        m_selectAll->setTitle(selectAll);
    if (m_delete)
        m_delete->setTitle(remove);
}

void EditableList::markAllRows(int rows, bool selected)
{
    if (!m_table)
        return;
    for (int row = 0; row < rows; ++row) {
        if (selected)
            m_table->selectRow({0, row}, false, platform::TableViewScrollPosition::None);
        else
            m_table->deselectRow({0, row}, false);
    }
}

void EditableList::setTableBottom(qreal inset)
{
    if (m_table && m_screen) {
        const QRectF bounds = m_screen->view()->bounds();
        m_table->setFrame(QRectF(0, 0, bounds.width(), bounds.height() - inset));
    }
}
