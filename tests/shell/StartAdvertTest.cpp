#include <gtest/gtest.h>

#include "info/HomeAdvertiseViewController.h"
#include "shell/FirstPageViewController.h"
#include "shell/PublicMethodStore.h"
#include "support/app/AppHarness.h"

using testsupport::Reply;

namespace {

// A 1 x 1 PNG.
const std::string kPicture(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9cc\xf8\xff\xff?"
    "\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae\x42\x60\x82",
    67);

}  // namespace

class StartAdvertTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    std::shared_ptr<HomeAdvertiseViewController> start;

    void SetUp() override {
        harness.launch();
        start = harness.topAs<HomeAdvertiseViewController>();
        ASSERT_TRUE(start);
        Reply picture;
        picture.body = kPicture;
        picture.contentType = "image/png";
        harness.server().reply("/ads/start.png", picture);
    }
    void advertReply(const std::string& body) {
        harness.server().reply("/o2o/adService/getHomePage.xhtml", 200, body);
    }
    std::string item() {
        return R"({"success":true,"data":[{"imgurl":")" + harness.server().base() + R"(ads/start.png"}]})";
    }
};

TEST_F(StartAdvertTest, TheFirstAdvertPictureIsLoadedOnceAndItsAddressAlwaysKept) {
    advertReply(item());
    start->refresh();
    env.settle();
    EXPECT_EQ(harness.server().requestCount("/ads/start.png"), 1u);
    ASSERT_TRUE(start->ivAdvertise->image());
    EXPECT_EQ(start->ivAdvertise->image()->size().width, 1);
    EXPECT_EQ(PublicMethod::getObjectForKey("HomeADimgurl").stringValue(), harness.server().base() + "ads/start.png");

    // Known already: the address is stored again, no picture is loaded.
    PublicMethod::setObject("http://old/", "HomeADimgurl");
    start->refresh();
    env.settle();
    EXPECT_EQ(harness.server().requestCount("/ads/start.png"), 1u);
    EXPECT_EQ(PublicMethod::getObjectForKey("HomeADimgurl").stringValue(), harness.server().base() + "ads/start.png");
}

TEST_F(StartAdvertTest, AnEmptyReplyStoresAndLoadsNothingAndTheHandOverStillComes) {
    struct Case {
        std::string body;
        int status;
    };
    for (const auto& c : std::vector<Case>{{R"({"success":false,"data":[]})", 200}, {"<html>", 502}}) {
        SCOPED_TRACE(c.body);
        advertReply(c.body);
        start->refresh();
        env.settle();
        EXPECT_TRUE(PublicMethod::getObjectForKey("HomeADimgurl").isNil());
        EXPECT_EQ(harness.server().requestCount("/ads/start.png"), 0u);
    }
    // The start page hands over all the same, once.
    env.advance(2.0);
    EXPECT_TRUE(harness.topAs<FirstPageViewController>());
}

TEST_F(StartAdvertTest, ARefreshHandsOverTenSecondsAfterAReplyOrThreeAfterAFailure) {
    env.advance(2.0);  // the launch's own hand-over
    struct Case {
        bool fail;
        double after;  // seconds from the refresh to the new home page
    };
    for (const auto& c : {Case{false, 10.0}, Case{true, 20.0 + 3.0}}) {
        auto page = std::make_shared<HomeAdvertiseViewController>();
        page->setIsStartAD(true);
        if (c.fail) {
            harness.server().hold("/o2o/adService/getHomePage.xhtml");
        } else {
            advertReply("{}");
        }
        auto home = harness.top();
        page->refresh();
        env.advance(c.after - 0.01);
        EXPECT_EQ(harness.top(), home) << c.fail;
        env.advance(0.01);
        EXPECT_NE(harness.top(), home) << c.fail;
        EXPECT_FALSE(page->isStartAD());
        harness.server().release("/o2o/adService/getHomePage.xhtml");
    }
}
