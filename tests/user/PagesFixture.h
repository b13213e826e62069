#pragma once

// The personal tab's pages on the offscreen platform: the catalogue screens' fixture (fresh
// container, virtual clock, a navigation stack in the window, the local service) with web views
// replaced by plain views that record the address they were asked to load.

#include "tests/catalogue/ScreenFixture.h"

#include "catalogue/InformationPage.h"

#include <QList>
#include <QUrl>
#include <QWidget>

class PagesFixture : public ScreenFixture
{
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        InformationPage::setWebViewFactory([this](QWidget *parent, const QUrl &url) {
            loadedPages << url;
            return new QWidget(parent);
        });
    }
    void TearDown() override
    {
        InformationPage::setWebViewFactory({});
        ScreenFixture::TearDown();
    }
    // Taps the visible view showing `text` and lets a push or pop animation finish.
    void tapText(const QString &text)
    {
        QWidget *target = platform::testing::findViewWithText(app->keyWindow(), text);
        ASSERT_NE(target, nullptr) << text.toStdString();
        platform::testing::tap(target);
        platform::testing::advance(1000);
    }

    QList<QUrl> loadedPages;
};
