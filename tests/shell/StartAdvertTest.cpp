/*
 * Tests the start page's advertisement. A refresh asks the advert service for a list, loads the
 * first item's picture, stores its address under HomeADimgurl, and hands over to the home page
 * after a delay. SetUp launches the app, takes the start page from the top of the stack, and makes
 * the fake server answer the picture path with a complete PNG. Each test sets the advert reply
 * before calling refresh(). env.settle() and env.advance() move simulated time, so the hand-over
 * can be timed to a hundredth of a second.
 */
#include <gtest/gtest.h>

#include "info/HomeAdvertiseViewController.h"
#include "shell/FirstPageViewController.h"
#include "shell/PublicMethodStore.h"
#include "support/app/AppHarness.h"

using testsupport::Reply;

namespace {

// A whole 1 x 1 PNG (a red pixel): the loader shows only pictures that run to their end.
std::string picture() {
    const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
        0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
        0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The bytes are copied with their explicit size because the data contains zero bytes, where a
    // C-string constructor would stop.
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
        // The picture address points back at the fake server's own base, so its load shows in the
        // server's request count.
        return R"({"success":true,"data":[{"imgurl":")" + harness.server().base() + R"(ads/start.png"}]})";
    }
};

TEST_F(StartAdvertTest, TheFirstAdvertPictureIsLoadedOnceAndItsAddressAlwaysKept) {
    advertReply(item());
    start->refresh();
    env.settle();
    // A count of one shows the picture was fetched exactly once.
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
    // A reply with success false and an empty list, and a 502 with an HTML body, both count as no
    // advert.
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
    // With a reply, the hand-over comes 10 seconds after the refresh. With the request held, it
    // comes 3 seconds after a 20-second failure, 23 seconds in all.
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
        // Checking 0.01 seconds before the deadline and again at it pins the hand-over to that
        // exact moment.
        env.advance(c.after - 0.01);
        EXPECT_EQ(harness.top(), home) << c.fail;
        env.advance(0.01);
        EXPECT_NE(harness.top(), home) << c.fail;
        // After the hand-over the page's start flag is cleared.
        EXPECT_FALSE(page->isStartAD());
        harness.server().release("/o2o/adService/getHomePage.xhtml");
    }
}
