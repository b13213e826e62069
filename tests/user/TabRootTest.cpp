#include "user/MineViewController.h"

#include <gtest/gtest.h>

// The personal tab loads on its own, without an application object to register with.
TEST(UserTabRoot, LoadsWithoutAnApplicationObject)
{
    MineViewController mine;
    EXPECT_NE(mine.view(), nullptr);
}
