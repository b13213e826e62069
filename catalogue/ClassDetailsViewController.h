#pragma once

#include "catalogue/CategoryTitlesFeed.h"
#include "catalogue/KVRTitleListViewController.h"

#include "shell/KVRSengmentedControl.h"

#include <optional>

// The titles of one category, narrowed by a child-category bar and ordered by a newest/hottest
// bar, page after page. Every bar change starts again from page 1 of the new choice; answers
// to requests of an earlier choice are dropped.
class ClassDetailsViewController : public KVRTitleListViewController, public KVRSengmentedControlDelegate
{
    Q_OBJECT
public:
    explicit ClassDetailsViewController(QObject *parent = nullptr);

    // The openers' setters.
    qint64 classenum() const { return m_classenum; }
    void setClassenum(qint64 value) { m_classenum = value; }
    QString titile() const { return m_titile; }
    void setTitile(const QString &title) { m_titile = title; }
    QString Id() const { return m_Id; }
    void setId(const QString &id) { m_Id = id; }
    const std::optional<QString> &ContentsId() const { return m_ContentsId; }
    void setContentsId(const std::optional<QString> &id) { m_ContentsId = id; }

    // The session: children, the chosen type and order, and the titles.
    CategoryTitlesFeed *categoryFeed() const { return m_categoryFeed; }
    KVRSengmentedControl *Sengmented1() const { return m_Sengmented1; }
    KVRSengmentedControl *Sengmented2() const { return m_Sengmented2; }

    void hySegmentedControlSelectAtIndex(qint64 index, KVRSengmentedControl *segmented) override;

    static constexpr qreal kBarsHeight = 80;

protected:
    void viewDidLoad() override;

private:
    void getaddView();
    void choiceChanged();

    qint64 m_classenum = 0;
    QString m_titile;
    QString m_Id;
    std::optional<QString> m_ContentsId;
    QPointer<CategoryTitlesFeed> m_categoryFeed;
    QPointer<KVRSengmentedControl> m_Sengmented1;
    QPointer<KVRSengmentedControl> m_Sengmented2;
    bool m_resettingOrder = false;
};
