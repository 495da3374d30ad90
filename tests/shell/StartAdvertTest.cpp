#include <gtest/gtest.h>

#include "info/HomeAdvertiseViewController.h"
#include "shell/FirstPageViewController.h"
#include "shell/PublicMethodStore.h"
#include "support/app/AppHarness.h"

using testsupport::Reply;

namespace {

// The head of a 1 x 1 PNG: enough for the loader to take it as a picture.
std::string picture() {
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                   0,    0,   0,   1,   0,    0,    0,    1,    8, 6, 0, 0,  0,   0,   0,   0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace

class StartAdvertTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    std::shared_ptr<HomeAdvertiseViewController> start;

    void SetUp() override {
        harness.launch();
        start = harness.topAs<HomeAdvertiseViewController>();
        ASSERT_TRUE(start);
        Reply reply;
        reply.body = picture();
        reply.contentType = "image/png";
        harness.server().reply("/ads/start.png", reply);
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
