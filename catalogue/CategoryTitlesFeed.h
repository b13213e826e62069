#pragma once

#include "catalogue/TitleListFeed.h"

#include "service/VideoTypeModel.h"

#include <QList>

#include <memory>
#include <optional>

// The titles of one category, narrowed by one of its child categories and ordered newest first
// ("2") or hottest first ("1"), page after page. The child categories come first; until a child
// is chosen there is nothing to ask for.
class CategoryTitlesFeed : public TitleListFeed
{
    Q_OBJECT
public:
    // `openOn`: the child to show first, when the opener names one.
    CategoryTitlesFeed(const QString &categoryId, const std::optional<QString> &openOn, QObject *parent = nullptr);

    // Asks for the child categories.
    void loadChildren();

    const QList<std::shared_ptr<VideoTypeModel>> &children() const { return m_children; }
    // The child named by the opener among the children, or -1.
    int openedChild() const { return m_openedChild; }
    // The video type and order the next request sends (no type until the children arrived).
    const std::optional<QString> &videoType() const { return m_videoType; }
    QString order() const { return m_order; }

    // A child chosen in the bar (false for an index past the children); the order goes back to
    // newest first.
    bool selectChild(int index);
    // An order chosen in the bar: 0 newest, 1 hottest.
    void selectOrder(int index);

signals:
    void childrenLoaded();

protected:
    void request(const TitlePager::Request &request) override;

private:
    QString m_categoryId;
    std::optional<QString> m_openOn;
    QList<std::shared_ptr<VideoTypeModel>> m_children;
    int m_openedChild = -1;
    std::optional<QString> m_videoType;
    QString m_order = QStringLiteral("2");
};
