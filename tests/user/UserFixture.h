#pragma once

// Screens of the personal tab on the offscreen platform: the catalogue screens' fixture (fresh
// container, virtual clock, local service) with the application object's registration appSlots.
// Information pages get plain views, so these tests never start the web engine.

#include "tests/catalogue/ScreenFixture.h"

#include "catalogue/InformationPage.h"
#include "shell/ApplicationSlots.h"

#include "platform/ui/Application.h"

class UserFixture : public ScreenFixture
{
protected:
    class Slots : public platform::ApplicationDelegate, public ApplicationSlots
    {};

    void SetUp() override
    {
        ScreenFixture::SetUp();
        app->setDelegate(&appSlots);
        InformationPage::setWebViewFactory([](QWidget *parent, const QUrl &) { return new QWidget(parent); });
    }
    void TearDown() override
    {
        InformationPage::setWebViewFactory({});
        app->setDelegate(nullptr);
        ScreenFixture::TearDown();
    }

    Slots appSlots;
};
