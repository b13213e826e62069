#pragma once

#include "shell/KVRBaseViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/TextInput.h"

#include <QPointer>

// The download-link screen: the application's share link ("ShareUrl" from the service, else the
// application's page in an outside store), with buttons that open it in the browser and copy it.
class DownloadLinkViewController : public KVRBaseViewController
{
    Q_OBJECT
public:
    // The outside store's page of the application, shown while the service has sent no link.
    static constexpr const char *kStorePage = "http://app.corvanta.cn/o/simple.jsp?pkgname=com.velto.zorplex";

    explicit DownloadLinkViewController(QObject *parent = nullptr);

    // The link the screen shows: the stored "ShareUrl" whenever it exists, else kStorePage.
    static QString linkAddress();

    platform::TextView *textview() const { return m_textview; }
    platform::Button *BrowseBtn() const { return m_BrowseBtn; }
    platform::Button *CopyBtn() const { return m_CopyBtn; }

    // "浏 览": the link in the system browser (which ignores what it cannot open).
    void BrowseClick(platform::Button *sender);
    // "复 制": the link on the pasteboard, then "复制成功".
    void CopyClick(platform::Button *sender);

protected:
    void viewDidLoad() override;

private:
    platform::Button *makeButton(const QString &title, const QRectF &frame);

    QPointer<platform::TextView> m_textview;
    QPointer<platform::Button> m_BrowseBtn;
    QPointer<platform::Button> m_CopyBtn;
};
