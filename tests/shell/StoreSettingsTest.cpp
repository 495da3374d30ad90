/*
 * Checks PublicMethod's settings: the defaults read before anything is set, and that set values
 * and removals reach the file, seen by reading the store back after env.reopenStore.
 */
#include <gtest/gtest.h>

#include "foundation/Value.h"
#include "support/AppEnvironment.h"
#include "shell/PublicMethod.h"

namespace {

using foundation::Value;

class StoreSettingsTest : public testsupport::AppTest {};

// RefreshInterval defaults to 30 and set_faiwei to 1000, while MapData has no default; the
// news-bar flag is stored as a bool.
TEST_F(StoreSettingsTest, SettingsReadTheirDefaultsUntilSet) {
    EXPECT_EQ(PublicMethod::getSetData("RefreshInterval"), Value(30));
    EXPECT_EQ(PublicMethod::getSetData("set_faiwei"), Value(1000));
    EXPECT_TRUE(PublicMethod::getSetData("MapData").isNil());
    EXPECT_FALSE(PublicMethod::getHideNewsBar());

    PublicMethod::setSetData("RefreshInterval", 10);
    PublicMethod::setSetData("set_faiwei", 500);
    PublicMethod::setHideNewsBar(true);
    env.reopenStore();
    EXPECT_EQ(PublicMethod::getSetData("RefreshInterval"), Value(10));
    EXPECT_EQ(PublicMethod::getSetData("set_faiwei"), Value(500));
    EXPECT_TRUE(PublicMethod::getHideNewsBar());
    EXPECT_TRUE(PublicMethod::getObjectForKey("IsHideNewsBar").isBool());
}

// Setting an empty Value removes the key just as removeObjectForKey does, and both removals are
// still in effect after the reopen.
TEST_F(StoreSettingsTest, NilAndRemovalDeleteTheKeyAtOnce) {
    PublicMethod::setObject("1", "Alert");
    PublicMethod::setObject(Value::array({"a", "b", "c", "d", "e"}), "MapData");
    PublicMethod::setObject(Value(), "Alert");
    PublicMethod::removeObjectForKey("MapData");
    EXPECT_TRUE(PublicMethod::getObjectForKey("Alert").isNil());
    env.reopenStore();
    EXPECT_TRUE(PublicMethod::getObjectForKey("Alert").isNil());
    EXPECT_TRUE(PublicMethod::getObjectForKey("MapData").isNil());
}

}  // namespace
