#pragma once

// Screens of the personal tab on the offscreen platform: the catalogue screens' fixture (fresh
// container, virtual clock, local service) with the application object's registration appSlots.

#include "tests/catalogue/ScreenFixture.h"

#include "shell/KVRApplicationSlots.h"

#include "platform/ui/Application.h"

class UserFixture : public ScreenFixture
{
protected:
    class Slots : public platform::ApplicationDelegate, public KVRApplicationSlots
    {};

    void SetUp() override
    {
        ScreenFixture::SetUp();
        app->setDelegate(&appSlots);
    }
    void TearDown() override
    {
        app->setDelegate(nullptr);
        ScreenFixture::TearDown();
    }

    Slots appSlots;
};
