#pragma once

#include "catalogue/TitleListViewController.h"

// The titles of one topic, loaded whole at every pull-down; a tap opens the title page at once.
class VideoCollectionViewController : public TitleListViewController
{
    Q_OBJECT
public:
    explicit VideoCollectionViewController(QObject *parent = nullptr);

    QString titleStr() const { return m_titleStr; }
    void setTitleStr(const QString &title) { m_titleStr = title; }
    // The topic id, sent as the request's id.
    QString TypeV() const { return m_TypeV; }
    void setTypeV(const QString &type) { m_TypeV = type; }

protected:
    void viewDidLoad() override;
    void openTitle(std::shared_ptr<KVRVideoInfoModel> title) override;

private:
    QString m_titleStr;
    QString m_TypeV;
};
