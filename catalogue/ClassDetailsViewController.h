#pragma once

#include "catalogue/CategoryTitlesFeed.h"
#include "catalogue/TitleListViewController.h"

#include "shell/KVRSegmentedControl.h"

#include <optional>

// The titles of one category, narrowed by a child-category bar and ordered by a newest/hottest
// bar, page after page. Every bar change starts again from page 1 of the new choice; answers
// to requests of an earlier choice are dropped.
class ClassDetailsViewController : public TitleListViewController, public KVRSegmentedControlDelegate
{
    Q_OBJECT
public:
    explicit ClassDetailsViewController(QObject *parent = nullptr);

    // The openers' setters.
    qint64 classEnum() const { return m_classEnum; }
    void setClassEnum(qint64 value) { m_classEnum = value; }
    QString categoryTitle() const { return m_categoryTitle; }
    void setCategoryTitle(const QString &title) { m_categoryTitle = title; }
    QString Id() const { return m_Id; }
    void setId(const QString &id) { m_Id = id; }
    const std::optional<QString> &ContentsId() const { return m_ContentsId; }
    void setContentsId(const std::optional<QString> &id) { m_ContentsId = id; }

    // The session: children, the chosen type and order, and the titles.
    CategoryTitlesFeed *categoryFeed() const { return m_categoryFeed; }
    KVRSegmentedControl *Segmented1() const { return m_Segmented1; }
    KVRSegmentedControl *Segmented2() const { return m_Segmented2; }

    void hySegmentedControlSelectAtIndex(qint64 index, KVRSegmentedControl *segmented) override;

    static constexpr qreal kBarsHeight = 80;

protected:
    void viewDidLoad() override;

private:
    void addViews();
    void choiceChanged();

    qint64 m_classEnum = 0;
    QString m_categoryTitle;
    QString m_Id;
    std::optional<QString> m_ContentsId;
    QPointer<CategoryTitlesFeed> m_categoryFeed;
    QPointer<KVRSegmentedControl> m_Segmented1;
    QPointer<KVRSegmentedControl> m_Segmented2;
    bool m_resettingOrder = false;
};
