#pragma once

#include "catalogue/TitleListViewController.h"

// All titles of one home section, page after page.
class MoreAndMoreViewController : public TitleListViewController
{
    Q_OBJECT
public:
    explicit MoreAndMoreViewController(QObject *parent = nullptr);

    QString titleStr() const { return m_titleStr; }
    void setTitleStr(const QString &title) { m_titleStr = title; }
    // The section id, sent as the request's type.
    QString TypeV() const { return m_TypeV; }
    void setTypeV(const QString &type) { m_TypeV = type; }

protected:
    void viewDidLoad() override;

private:
    QString m_titleStr;
    QString m_TypeV;
};
