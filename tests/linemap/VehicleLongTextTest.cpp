// The vehicle page with fields of megabytes: its panel and the vehicle's
// callout show exactly what they show for the first kilobyte of the same
// texts, which no label or callout cuts.

#include <gtest/gtest.h>

#include <string>

#include "display/Renderer.h"
#include "lines/EachBusInfo.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"

namespace vehiclelongtext {

constexpr const char* kState = "/BusService/Require_BusState/";
// The six text fields, each filled with its own long text; the six panel texts are then compared
// index by index between the two sizes.
const char* kKeys[] = {"BusName", "Routename", "CurrShiftInfo", "NextShiftInfo", "OnoffworkInfo", "Rundirtion"};

// A field's text of about `bytes`, words and CJK mixed, each field its own.
std::string fieldText(int field, std::size_t bytes) {
    // Holds non-ASCII characters, so the word is longer in bytes than in characters.
    const std::string word = "柯岚" + std::to_string(field) + " Line 7 公交 ";
    std::string out;
    while (out.size() + word.size() <= bytes) out += word;
    return out;
}

std::string reply(std::size_t bytes) {
    // The id and the position are fixed, so only the texts differ between the two replies.
    std::string out = R"({"Busid":"1021","Longitude":120.500044,"Latitude":31.2000095)";
    for (int i = 0; i < 6; ++i) out += std::string(",\"") + kKeys[i] + "\":\"" + fieldText(i, bytes) + "\"";
    return out + "}";
}

class VehicleLongTextTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};

    void SetUp() override {
        setReply("");
        harness.launchToHome();
    }
    void setReply(std::string body) { harness.server().reply(kState, 200, std::move(body)); }
};

TEST_F(VehicleLongTextTest, FieldsOfMegabytesShowAsTheirFirstKilobyte) {
    struct Shown {
        std::vector<std::string> texts;
        std::string panel, map;
    };
    const auto show = [&](std::size_t bytes) {
        setReply(reply(bytes));
        auto page = std::make_shared<EachBusInfo>();
        page->setTitle("车辆查询");
        page->setIdString("柯A-1021");
        harness.stack()->pushViewController(page, true);
        // Waits out the push animation, then settles so the answer is on screen before the texts
        // and pictures are taken.
        env.advance(ui::ViewController::kTransitionSeconds);
        env.settle();
        // Both renders are PNG bytes at scale 1, compared byte for byte below.
        Shown shown{page->panelTexts(), display::Renderer::renderPNG(*page->panel(), 1),
                    display::Renderer::renderPNG(*page->mapView(), 1)};
        // Popped so the next call pushes a fresh page against the new reply.
        harness.stack()->popViewController(false);
        env.settle();
        return shown;
    };
    const Shown small = show(1000);
    const Shown big = show(1200 * 1000);
    ASSERT_EQ(big.texts.size(), 6u);
    ASSERT_EQ(small.texts.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        // Each big text passes a million bytes, so its label kept the text whole when it was set.
        EXPECT_GT(big.texts[i].size(), 1000000u) << "the label holds the whole text";
        EXPECT_TRUE(big.texts[i].starts_with(small.texts[i])) << i;
    }
    EXPECT_FALSE(small.panel.empty());
    EXPECT_TRUE(big.panel == small.panel) << "the panel draws as the first kilobyte does";
    EXPECT_TRUE(big.map == small.map) << "the vehicle's callout draws as the first kilobyte does";
}

}  // namespace vehiclelongtext
