#include "Engine/Common/OrderedMap.h"
#include "Engine/Common/xString.h"

#include <gtest/gtest.h>

namespace {

TEST(OrderedMap, InsertKeepsTheFirstValue)
{
    OrderedMap<xString, int> map;
    EXPECT_TRUE(map.Insert(xString(u"b"), 1).second);
    auto again = map.Insert(xString(u"b"), 2);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first->Value, 1);
    EXPECT_EQ(map.Find(xString(u"b"))->Value, 1);
    EXPECT_TRUE(map.Find(xString(u"c")) == map.end());
}

}  // namespace
