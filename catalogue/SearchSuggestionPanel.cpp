/*
 * Fills its table from the session's current suggestion words and reloads whenever the session
 * announces new ones. A tap on a row emits that word as picked.
 */
#include "catalogue/SearchSuggestionPanel.h"

#include "catalogue/SearchSession.h"

#include "platform/lists/TableViewCell.h"

SearchSuggestionPanel::SearchSuggestionPanel(const QRectF &frame, SearchSession *session, QWidget *parent)
    : platform::TableView(frame, platform::TableViewStyle::Grouped, parent)
    , m_session(session)
{
    setAutoresizingMask(platform::FlexibleWidth | platform::FlexibleHeight);
    setBackgroundColor(Qt::white);
    setDataSource(this);
    setDelegate(this);
    setHidden(true);
    connect(session, &SearchSession::suggestionsChanged, this, [this] { reloadData(); });
}

int SearchSuggestionPanel::numberOfRows(platform::TableView *, int)
{
    // The session is held by QPointer, so once it is gone the list shows no rows.
    return m_session ? int(m_session->suggestions().size()) : 0;
}

platform::TableViewCell *SearchSuggestionPanel::cellForRow(platform::TableView *tableView,
                                                           const platform::IndexPath &path)
{
    platform::TableViewCell *cell = tableView->dequeueReusableCell(QStringLiteral("cell"));
    if (!cell)
        cell = new platform::TableViewCell(platform::TableViewCellStyle::Value1, QStringLiteral("cell"));
    if (m_session && path.row < m_session->suggestions().size())
        cell->textLabel()->setText(m_session->suggestions().at(path.row));
    return cell;
}

void SearchSuggestionPanel::didSelectRow(platform::TableView *, const platform::IndexPath &path)
{
    // Rows outside the current words, for instance after a reload shortened the list, emit
    // nothing.
    if (m_session && path.row >= 0 && path.row < m_session->suggestions().size())
        emit picked(m_session->suggestions().at(path.row));
}
