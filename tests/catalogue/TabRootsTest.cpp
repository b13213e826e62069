#include "catalogue/ClassifyViewController.h"
#include "catalogue/RecommendViewController.h"

#include <gtest/gtest.h>

// The tab roots load on their own, without an application object to register with.
TEST(CatalogueTabRoots, LoadWithoutAnApplicationObject)
{
    RecommendViewController recommend;
    ClassifyViewController classify;
    EXPECT_NE(recommend.view(), nullptr);
    EXPECT_NE(classify.view(), nullptr);
}
