#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DemoCityRun.h"
#include "foundation/Value.h"
#include "lines/EachBusInfo.h"
#include "net/HttpRequest.h"
#include "net/Json.h"
#include "support/Files.h"
#include "support/PngSurface.h"
#include "support/Screen.h"
#include "support/app/Shots.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/TextMetrics.h"

using foundation::Value;

namespace {

// Screenshots are drawn at twice the window's size.
constexpr int kScale = 2;

// What a screenshot shows of a page's title: the white text on the blue bar,
// between the bar's buttons (x 50 to 270), from 22 to 62 points down.
struct BarTitle {
    int whitePixels = 0;
    int darkPixels = 0;  // text that is not white would leave these
    double left = 1e9, right = -1e9;  // the text's extent, in points
    double centre() const { return (left + right) / 2; }
};

BarTitle barTitleOf(const std::string& pngFile) {
    BarTitle t;
    cairo_surface_t* s = testsupport::surfaceFromPng(testsupport::readFile(pngFile));
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        ADD_FAILURE() << pngFile << " is not a picture";
        return t;
    }
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 22 * kScale; y < 62 * kScale; ++y) {
        for (int x = 50 * kScale; x < 270 * kScale; ++x) {
            // Cairo's ARGB32 words: blue, green, red in the low bytes.
            const auto word = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
            const int r = int(word >> 16 & 0xff), g = int(word >> 8 & 0xff), b = int(word & 0xff);
            if (r + g + b < 200) ++t.darkPixels;
            // The bar is blue (red 30): only text is red this bright.
            if (r > 180) {
                ++t.whitePixels;
                t.left = std::min(t.left, double(x) / kScale);
                t.right = std::max(t.right, double(x + 1) / kScale);
            }
        }
    }
    cairo_surface_destroy(s);
    return t;
}

// A GET of the demo server, read as JSON (nil when it fails).
Value askJson(const std::string& url) {
    auto request = net::HttpRequest::make(url);
    request->setTimeout(5);
    request->startSynchronous();
    const auto parsed = net::parseJson(request->responseString());
    return parsed ? *parsed : Value();
}

}  // namespace

class PageLooks : public DemoCityRun {
protected:
    testsupport::Shots shots{env.root()};
    std::string shot(const std::string& name) const { return shots.folder() + "/" + name + ".png"; }

    // Every vehicle the demo runs now, as the vehicle query answers for it:
    // a vehicle's number is its line's RouteID and two digits.
    std::vector<Value> vehicles() {
        std::vector<Value> out;
        const Value routes = askJson(server.base() + "BusService/Require_AllRouteData/?TimeStamp=1");
        for (const auto& route : routes["RouteList"].arrayItems()) {
            for (int k = 0; k < 100; ++k) {
                const std::string number = route["RouteID"].description() + (k < 10 ? "0" : "") + std::to_string(k);
                const Value state = askJson(server.base() + "BusService/Require_BusState/?Busname=" + number);
                if (state.contains("Busid")) out.push_back(state);
            }
        }
        return out;
    }
};

TEST_F(PageLooks, TitlesReadWhiteAndCentredOnTheBar) {
    // Running vehicles of the demo city, one of them for the vehicle query.
    std::string plate;
    for (const auto& v : vehicles()) {
        if (v["Longitude"].doubleValue() != 0) {
            plate = v["Busid"].description();
            break;
        }
    }
    ASSERT_FALSE(plate.empty());

    // Each page opened on a stack where no page before it set the bar's text.
    const std::string script = "wait:3;shot:" + shot("title-home") +
                               ";tapTag:100;wait:1;shot:" + shot("title-lines") +
                               ";back;wait:1;tapTag:101;wait:1;tapAt:160,88;type:市民;tapTag:9;wait:2;shot:" +
                               shot("title-stations") + ";back;wait:1;back;wait:1;tapTag:102;wait:1;tapAt:160,88;type:" +
                               plate + ";tapTag:9;wait:2;shot:" + shot("title-vehicle") +
                               ";back;wait:1;open:ChoosePointPage;wait:2;shot:" + shot("title-choose-point") +
                               ";back;wait:1;open:ChoosePointByListPage;wait:1;shot:" + shot("title-choose-favourite");
    ASSERT_EQ(run(script, 40), 0);

    struct Page {
        const char* shot;
        const char* title;
    };
    const Page pages[] = {
        {"title-home", "智慧城市.柯岚公交"}, {"title-lines", "线路查询"},        {"title-stations", "相关站点"},
        {"title-vehicle", "车辆查询"},       {"title-choose-point", "地图选点"}, {"title-choose-favourite", "收藏选点"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.title);
        const BarTitle t = barTitleOf(shot(page.shot));
        EXPECT_GT(t.whitePixels, 100);
        EXPECT_EQ(t.darkPixels, 0);
        // Centred on the 320-point bar, within a point; wide as the text is.
        EXPECT_NEAR(t.centre(), 160, 1.0);
        EXPECT_GT(t.right - t.left, 30);
    }
}

TEST_F(PageLooks, TheVehiclePanelKeepsEachTextWithinItsLabel) {
    const std::vector<Value> all = vehicles();
    ASSERT_FALSE(all.empty());
    std::string plate;
    for (const auto& v : all) {
        if (v["Longitude"].doubleValue() != 0 && !v["CurrShiftInfo"].isNull() && !v["NextShiftInfo"].isNull()) {
            plate = v["Busid"].description();
            break;
        }
    }
    ASSERT_FALSE(plate.empty());

    auto program = start("wait:3;tapTag:102;wait:1;tapAt:160,88;type:" + plate + ";tapTag:9;wait:2;shot:" +
                         shot("vehicle-panel"));
    ASSERT_TRUE(program);
    env.advance(12);
    ASSERT_TRUE(program->scriptDone());
    EXPECT_EQ(program->scriptFailures(), 0);
    auto nav = ui::shownNavigationStack(*program->app()->window);
    ASSERT_TRUE(nav);
    auto page = std::dynamic_pointer_cast<EachBusInfo>(nav->topViewController());
    ASSERT_TRUE(page);
    auto panel = page->view()->viewWithTag(EachBusInfo::kPanelTag);
    ASSERT_TRUE(panel);

    // The six labels where they belong, 150 x 20 in the 14-point system font,
    // as many lines as the text needs and never a smaller type.
    const ui::Point places[] = {{10, 5}, {10, 25}, {10, 45}, {160, 5}, {160, 25}, {160, 45}};
    std::vector<std::shared_ptr<ui::Label>> labels;
    for (const auto& v : panel->subviews()) {
        if (auto l = std::dynamic_pointer_cast<ui::Label>(v)) labels.push_back(l);
    }
    ASSERT_EQ(labels.size(), 6u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto& l = labels[i];
        SCOPED_TRACE(l->text());
        EXPECT_EQ(l->frame(), (ui::Rect{places[i].x, places[i].y, 150, 20}));
        EXPECT_EQ(l->font(), ui::Font::system(14));
        EXPECT_EQ(l->numberOfLines(), 0);
        EXPECT_FALSE(l->adjustsFontSizeToFitWidth());
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(l->frame().intersects(labels[j]->frame())) << labels[j]->text();
    }

    // Every text but the next station's fits its label on one line, for every
    // vehicle the demo runs: the shift texts are kept short for it.
    const ui::Font font = ui::Font::system(14);
    auto oneLine = [&font](const std::string& text) {
        return ui::TextMetrics::measure(text, font, {150, 1000}, ui::LineBreak::WordWrap).height <= 20;
    };
    for (const auto& l : labels) {
        if (!l->text().starts_with("下一站")) {
            EXPECT_TRUE(oneLine(l->text())) << l->text();
        }
    }
    const std::pair<const char*, const char*> shown[] = {
        {"BusName", "车辆:"}, {"Routename", "线路:"}, {"CurrShiftInfo", "当前班次:"},
        {"NextShiftInfo", "下一班次:"}, {"OnoffworkInfo", "工作时间:"},
    };
    for (const auto& v : all) {
        for (const auto& [key, prefix] : shown) {
            if (v[key].isText()) {
                EXPECT_TRUE(oneLine(prefix + v[key].stringValue())) << prefix << v[key].stringValue();
            }
        }
    }
}
