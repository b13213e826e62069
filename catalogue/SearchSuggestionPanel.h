#pragma once

#include "platform/lists/TableView.h"

#include <QPointer>

class SearchSession;

// The list of suggested words over a search screen while the user types, as its session has
// them; a tap on a word announces it.
class SearchSuggestionPanel : public platform::TableView,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 44;

    SearchSuggestionPanel(const QRectF &frame, SearchSession *session, QWidget *parent = nullptr);

    int numberOfRows(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRow(platform::TableView *tableView, const platform::IndexPath &path) override;
    std::optional<qreal> heightForRow(platform::TableView *, const platform::IndexPath &) override
    {
        return kRowHeight;
    }
    void didSelectRow(platform::TableView *tableView, const platform::IndexPath &path) override;

signals:
    void picked(const QString &word);

private:
    QPointer<SearchSession> m_session;
};
