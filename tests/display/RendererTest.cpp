/*
 * Renders windows through display::Renderer into PNG bytes and reads the decoded pixels back in
 * points. The tests check where backgrounds, text, buttons, pictures, table rows, scrolled and
 * clipped content, transforms, controls, the keyboard, maps and web pages land, how alpha and
 * hiding combine, and when the renderer reports motion. They also check that malformed views draw
 * nothing of their own and spoil no view drawn after them. Each RendererTest gets a key window of
 * the screen's bounds and points Resources at a folder under the test root for writePng's
 * pictures, restoring the old folder afterwards. ground() lays red under everything so that
 * anything left undrawn reads as red.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <sstream>

#include "display/Renderer.h"
#include "mapkit/MBColor.h"
#include "mapkit/MBMapView.h"
#include "support/AppEnvironment.h"
#include "support/PngSurface.h"
#include "ui/Button.h"
#include "ui/DropDownMenu.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/MarqueeLabel.h"
#include "ui/NavigationBar.h"
#include "ui/PageControl.h"
#include "ui/PickerSheet.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextMetrics.h"
#include "web/WebPageView.h"
#include "web/WebView.h"
#include "ui/Window.h"

using namespace ui;

namespace {

// Holds straight, not premultiplied, channels from 0 to 255 once Picture::pixel has converted
// them.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

std::ostream& operator<<(std::ostream& o, const Rgba& c) {
    return o << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// A screenshot decoded back from its PNG bytes, read in points.
class Picture {
public:
    // Takes ownership of the decoded surface. The default scale 2 matches the 640 x 1136 shots
    // that renderPNG gives of the 320 x 568 window in these tests.
    explicit Picture(const std::string& png, double scale = 2)
        : scale_(scale), surface_(testsupport::surfaceFromPng(png)) {}
    ~Picture() { cairo_surface_destroy(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool valid() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }

    Rgba pixel(int px, int py) const {
        // Anything outside the surface reads as transparent black, so samples near an edge never
        // index past the buffer.
        if (px < 0 || py < 0 || px >= width() || py >= height()) return {};
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + py * cairo_image_surface_get_stride(surface_);
        std::uint32_t word;
        std::memcpy(&word, row + px * 4, 4);
        Rgba c{int(word >> 16 & 255), int(word >> 8 & 255), int(word & 255), int(word >> 24)};
        // Undoes premultiplication, so a stored (64, 0, 0) at alpha 128 reads as red 127. Alpha 0
        // is left as it is, which avoids dividing by zero.
        if (c.a > 0 && c.a < 255) {  // cairo keeps colours premultiplied
            c.r = c.r * 255 / c.a;
            c.g = c.g * 255 / c.a;
            c.b = c.b * 255 / c.a;
        }
        return c;
    }
    // Points are scaled and truncated, so at scale 2 the point (11.7, 3) reads pixel (23, 6).
    Rgba at(double x, double y) const { return pixel(int(x * scale_), int(y * scale_)); }

    // Pixels of the rect (in points) whose brightness is below 100: ink of dark text.
    std::vector<std::pair<int, int>> ink(const Rect& r, int threshold = 100) const {
        std::vector<std::pair<int, int>> out;
        for (int py = int(r.y() * scale_); py < int(r.maxY() * scale_); ++py) {
            for (int px = int(r.x() * scale_); px < int(r.maxX() * scale_); ++px) {
                const Rgba c = pixel(px, py);
                // Requiring alpha above 128 keeps transparent pixels, which read as all zero, from
                // counting as dark. Brightness is the plain mean of the three channels.
                if (c.a > 128 && (c.r + c.g + c.b) / 3 < threshold) out.emplace_back(px, py);
            }
        }
        return out;
    }

private:
    double scale_;
    cairo_surface_t* surface_;
};

::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance = 3) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

// A PNG of w x h pixels, its left half left and its right half right.
void writePng(const std::string& path, int w, int h, Color left, Color right) {
    // The halves meet at w / 2.0, so an odd width splits its middle pixel. Colours are cairo's
    // 0-to-1 components.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, left.red, left.green, left.blue, left.alpha);
    cairo_rectangle(cr, 0, 0, w / 2.0, h);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, right.red, right.green, right.blue, right.alpha);
    cairo_rectangle(cr, w / 2.0, 0, w / 2.0, h);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}

std::shared_ptr<View> coloured(Rect frame, Color c) {
    auto v = View::make(frame);
    v->setBackgroundColor(c);
    return v;
}

// Gives every section as many rows as there are colours and colours each cell by its row.
// cellForRow indexes colours by row unchecked, so it relies on rows staying below that count.
class ColourRows : public TableViewDataSource {
public:
    std::vector<Color> colours;
    int numberOfRows(TableView&, int) override { return int(colours.size()); }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, IndexPath ip) override {
        auto cell = std::make_shared<TableViewCell>();
        cell->setBackgroundColor(colours[ip.row]);
        return cell;
    }
};

}  // namespace

class RendererTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    std::string savedFolder;

    // The old folder is saved for TearDown, and the new one is created before any writePng call
    // writes into it.
    void SetUp() override {
        savedFolder = Resources::folder();
        Resources::setFolder(env.root() + "/res");
        std::filesystem::create_directories(env.root() + "/res");
        window->makeKeyAndVisible();
    }
    void TearDown() override { Resources::setFolder(savedFolder); }

    // The window on a red ground, so that whatever is not drawn shows red.
    std::shared_ptr<View> ground() {
        auto g = coloured(window->bounds(), Color::redColor());
        window->addSubview(g);
        return g;
    }
    // Uses renderPNG's default scale, which the first test checks to be 2.
    std::string png() const { return display::Renderer::renderPNG(*window); }
};

TEST_F(RendererTest, DrawsBackgroundsTextButtonsPicturesAndRowsWhereTheyStandAtTheScreensScale) {
    ground();
    auto label = std::make_shared<Label>(Rect{10, 10, 200, 40});
    label->setBackgroundColor(Color::white());
    label->setText("公交到站");
    label->setFont(Font::system(20));
    window->addSubview(label);

    auto button = std::make_shared<Button>(Rect{10, 60, 120, 44});
    button->setBackgroundColor(Color::blueColor());
    button->setTitle("搜索");
    window->addSubview(button);

    writePng(env.root() + "/res/stop.png", 20, 20, Color::rgb(0, 1, 0), Color::rgb(0, 1, 0));
    auto picture = std::make_shared<ImageView>("stop.png");
    picture->setFrame({150, 60, 40, 40});
    window->addSubview(picture);

    auto rows = std::make_shared<ColourRows>();
    rows->colours = {Color::rgb(1, 1, 0), Color::rgb(0, 1, 1)};
    auto table = std::make_shared<TableView>(Rect{0, 250, 320, 200});
    table->setBackgroundColor(Color::white());
    table->setDataSource(rows);
    table->reloadData();
    window->addSubview(table);

    const Picture shot(png());
    ASSERT_TRUE(shot.valid());
    // The window is 320 x 568 points, drawn at twice that.
    EXPECT_EQ(shot.width(), 640);
    EXPECT_EQ(shot.height(), 1136);

    EXPECT_TRUE(near(shot.at(300, 200), kRed));
    EXPECT_TRUE(near(shot.at(11, 11), kWhite));
    EXPECT_GT(shot.ink(label->frame()).size(), 200u);  // dark text on white
    EXPECT_TRUE(near(shot.at(12, 62), kBlue));
    // The white title: light pixels in the middle of the blue button.
    int light = 0;
    // Samples on a half-point grid. The blue button has green 0, so only the white title's pixels
    // pass the green test.
    for (double x = 50; x < 90; x += 0.5) {
        for (double y = 72; y < 92; y += 0.5) light += shot.at(x, y).g > 200;
    }
    EXPECT_GT(light, 50);
    // The 20 x 20 green PNG, found by name in the resource folder, is stretched over x 150 to 190
    // and y 60 to 100.
    EXPECT_TRUE(near(shot.at(170, 80), kGreen));
    // Rows are 44 points tall from the table's top at 250. The yellow row covers 250 to 294 and
    // the cyan one 294 to 338, with the table's white below.
    EXPECT_TRUE(near(shot.at(100, 270), Rgba{255, 255, 0, 255}));
    EXPECT_TRUE(near(shot.at(100, 250 + 44 + 20), Rgba{0, 255, 255, 255}));
    EXPECT_TRUE(near(shot.at(100, 250 + 88 + 20), kWhite));  // the table below its rows
}

TEST_F(RendererTest, HiddenAndTransparentViewsLeaveWhatIsBehindThemAndAlphaMultipliesDownTheTree) {
    // Each way of hiding the blue view must bring back the red ground at its centre; the views are
    // rebuilt for every case.
    const std::vector<std::pair<const char*, std::function<void(View&)>>> hide = {
        {"hidden", [](View& v) { v.setHidden(true); }},
        {"alpha 0", [](View& v) { v.setAlpha(0); }},
        {"parent hidden", [](View& v) { v.superviewPointer()->setHidden(true); }},
    };
    for (const auto& [name, apply] : hide) {
        SCOPED_TRACE(name);
        window->removeAllSubviews();
        ground();
        auto parent = View::make(Rect{0, 0, 200, 200});
        window->addSubview(parent);
        auto blue = coloured({50, 50, 100, 100}, Color::blueColor());
        parent->addSubview(blue);
        // Blue is confirmed first, so red afterwards comes from the change alone.
        EXPECT_TRUE(near(Picture(png()).at(100, 100), kBlue));
        apply(*blue);
        EXPECT_TRUE(near(Picture(png()).at(100, 100), kRed));
    }

    window->removeAllSubviews();
    ground();
    auto half = View::make(Rect{0, 0, 200, 200});
    half->setAlpha(0.5);
    auto blue = coloured({50, 50, 100, 100}, Color::blueColor());
    blue->setAlpha(0.5);
    half->addSubview(blue);
    window->addSubview(half);
    // The two alphas multiply to 0.25, giving red 255 × 0.75 ≈ 191 and blue 255 × 0.25 ≈ 64.
    EXPECT_TRUE(near(Picture(png()).at(100, 100), Rgba{191, 0, 64, 255}, 4));  // a quarter blue over red
}

TEST_F(RendererTest, ALiveBlurDropDownSoftensThePageBeneathIt) {
    // A page of black and white stripes, 2 points each, like text at its sharpest.
    auto page = coloured(window->bounds(), Color::white());
    // Stripes every 4 points, 2 wide, so a line of half-point samples meets both black and white.
    for (double x = 0; x < 320; x += 4) page->addSubview(coloured({x, 0, 2, 568}, Color::black()));
    window->addSubview(page);
    // The spread of brightness along a line across the window, away from the rows' titles.
    auto spread = [](const Picture& picture, double y) {
        // spread is the gap between the brightest and darkest grey from x 200 to 300. It is near
        // 255 for sharp stripes and under 8 once blurred.
        int low = 255, high = 0;
        for (double x = 200; x < 300; x += 0.5) {
            const Rgba c = picture.at(x, y);
            const int grey = (c.r + c.g + c.b) / 3;
            low = std::min(low, grey);
            high = std::max(high, grey);
        }
        return high - low;
    };
    ui::DropDownMenu menu({{"设置", "", "", "", 0, nullptr}, {"关于", "", "", "", 1, nullptr}});
    menu.setLiveBlur(true);
    menu.openFromRect({0, 64, 320, 504}, page);
    // Advances past the opening animation before the shot. close() and the second advance leave no
    // open menu behind.
    env.advance(0.3);
    const Picture shot(png());
    // Under the list the stripes are blurred away; below it they stay sharp.
    EXPECT_LT(spread(shot, 64 + 30), 8);
    EXPECT_LT(spread(shot, 64 + 70), 8);
    EXPECT_GT(spread(shot, 400), 200);
    // The dark list still reads as dark under its white titles.
    const Rgba c = shot.at(250, 64 + 30);
    EXPECT_LT((c.r + c.g + c.b) / 3, 110);
    menu.close();
    env.advance(0.3);
}

TEST_F(RendererTest, ScrollViewShowsItsContentShiftedByTheOffsetAndClippedToItsBounds) {
    ground();
    auto scroll = std::make_shared<ScrollView>(Rect{0, 100, 100, 100});
    scroll->setContentSize({100, 400});
    scroll->addSubview(coloured({0, 0, 100, 50}, Color::rgb(0, 1, 0)));
    scroll->addSubview(coloured({0, 150, 300, 50}, Color::blueColor()));  // wider than the scroll view
    window->addSubview(scroll);

    // At offset 150, content y 150 draws at window y 100, the scroll view's top. The blue band at
    // 150 to 200 therefore lands at 100 to 150, and empty content 200 to 250 lands at 150 to 200.
    scroll->setContentOffset({0, 150});
    const Picture shot(png());
    EXPECT_TRUE(near(shot.at(50, 125), kBlue));   // content 150..200 now at the top
    EXPECT_TRUE(near(shot.at(200, 125), kRed));   // the part beyond the right edge is cut off
    EXPECT_TRUE(near(shot.at(50, 175), kRed));    // nothing at content 200..250
    EXPECT_TRUE(near(shot.at(50, 90), kRed));     // the green top scrolled out, not drawn above
}

TEST_F(RendererTest, APickerWheelDrawsItsRowsWhereTheFingerHasThemAndOnlyWithinItself) {
    auto white = coloured(window->bounds(), Color::white());
    window->addSubview(white);
    auto wheel = std::make_shared<PickerWheelView>(Rect{0, 200, 320, 108});
    PickerWheelView::Column column;
    for (const char* row : {"一", "二", "三", "四", "五", "六", "七", "八", "九"}) column.rows.push_back(row);
    // Row index 4, the fifth row, starts chosen.
    column.selected = 4;
    wheel->setColumns({column});
    window->addSubview(wheel);
    // The wheel spans y 200 to 308, so bandMiddle, 253 to 255, straddles its centre at 254. above
    // is the 100 points just over the wheel.
    const Rect above{0, 100, 320, 100}, bandMiddle{0, 253, 320, 2};

    const Picture rest(png());
    // Threshold 250 counts even faint ink, so no trace of any row may show above the wheel.
    EXPECT_TRUE(rest.ink(above, 250).empty()) << "the rows beyond the wheel stay out of sight";
    EXPECT_FALSE(rest.ink(bandMiddle).empty()) << "the chosen row stands in the band";

    // Half a row up under the finger: two rows share the band, none in its middle.
    window->beginDrag({160, 270});
    // Moving the finger up by half a row height shifts the rows half a row while the drag lasts.
    window->moveDrag({160, 270 - PickerWheelView::kRowHeight / 2});
    const Picture turning(png());
    EXPECT_TRUE(turning.ink(bandMiddle).empty());
    EXPECT_FALSE(turning.ink({0, 260, 320, 25}).empty());  // the row coming in, half way
    EXPECT_TRUE(turning.ink(above, 250).empty());
    window->endDrag();
    // After release and one second, the wheel has settled on index 5.
    env.advance(1);
    EXPECT_EQ(wheel->columns()[0].selected, 5);  // half way rounds on
    const Picture settled(png());
    EXPECT_FALSE(settled.ink(bandMiddle).empty());
}

// A long list draws only what shows of it: what the rows out of sight would
// draw into the visible part still shows (text taller than its row, a
// shadow, a subview reaching out of its parent), exactly as a plain clipping
// view at the same offset draws it all.
TEST_F(RendererTest, AScrollViewShowsWhatAClippingViewAtItsOffsetShows) {
    // Builds the same content into either view: 300 rows of 40 points, pale blue when even and
    // white when odd. It then adds three things placed outside the visible content range of 2,000
    // to 2,160.
    auto fill = [](View& content) {
        for (int i = 0; i < 300; ++i) {
            auto row = std::make_shared<Button>(Rect{0, 40.0 * i, 300, 40});
            row->setTitle("第" + std::to_string(i) + "行");
            row->setTitleColor(Color::black());
            row->setBackgroundColor(i % 2 ? Color::white() : Color::rgb(0.9, 0.9, 1));
            content.addSubview(row);
        }
        // Just below the visible part (2,000..2,160): a big line in a flat label...
        auto tall = std::make_shared<Label>(Rect{10, 2163, 120, 4});
        tall->setText("高高");
        tall->setFont(Font::system(40));
        tall->setTextColor(Color::redColor());
        content.addSubview(tall);
        // ...a box whose shadow falls upwards into sight...
        auto boxed = coloured({150, 2170, 60, 20}, Color::rgb(0, 1, 0));
        boxed->mutableLayer().shadowOpacity = 1;
        boxed->mutableLayer().shadowOffset = {0, -18};
        boxed->mutableLayer().shadowRadius = 6;
        content.addSubview(boxed);
        // ...and, far off, a holder of no size whose child stands in sight.
        auto holder = View::make(Rect{0, 5000, 0, 0});
        // The child sits at content y 5000 − 2900 = 2100 and x 250, which at offset 2000 puts it
        // at window (260, 200) to (300, 240).
        holder->addSubview(coloured({250, -2900, 40, 40}, Color::blueColor()));
        content.addSubview(holder);
    };
    auto scroll = std::make_shared<ScrollView>(Rect{10, 100, 300, 160});
    scroll->setContentSize({300, 12000});
    fill(*scroll);
    scroll->setContentOffset({0, 2000});
    auto plain = View::make(Rect{10, 100, 300, 160});
    plain->setClipsToBounds(true);
    fill(*plain);
    // A bounds origin of (0, 2000) with clipping shows the same content range as the scroll
    // offset.
    plain->setBoundsOrigin({0, 2000});

    ground();
    window->addSubview(scroll);
    const std::string fromScroll = png();
    scroll->removeFromSuperview();
    window->addSubview(plain);
    const std::string fromPlain = png();
    // The two PNGs must match byte for byte.
    EXPECT_EQ(fromScroll, fromPlain);
    // The rows in sight, the big line, the shadow and the child all show.
    const Picture shot(fromScroll);
    // Row 50 starts at content 2000 and shows at window y 100 to 140; its (0.9, 0.9, 1) background
    // reads as (230, 230, 255).
    EXPECT_TRUE(near(shot.at(50, 120), Rgba{230, 230, 255, 255}, 2));  // row 50
    EXPECT_TRUE(near(shot.at(50, 150), kWhite));                       // row 51
    EXPECT_TRUE(near(shot.at(265, 205), kBlue));            // the holder's child
    bool tallShows = false, shadowShows = false;
    // Window rows 245 to 260 are content 2145 to 2160, the bottom of the visible part, where the
    // overflowing line and the upward shadow must reach.
    for (int y = 245; y < 260; ++y) {
        for (int x = 20; x < 130; ++x) tallShows |= shot.at(x, y).r > 200 && shot.at(x, y).g < 80;
        for (int x = 165; x < 205; ++x) shadowShows |= shot.at(x, y).r < 100 && shot.at(x, y).b < 100;
    }
    EXPECT_TRUE(tallShows);
    EXPECT_TRUE(shadowShows);
}

// The arrow's centre is (120, 110). A half turn about it swaps the blue left half and the green
// right half, so x 105 and x 135 trade colours.
TEST_F(RendererTest, PresentationTransformTurnsAViewAboutItsCentre) {
    ground();
    auto arrow = View::make(Rect{100, 100, 40, 20});
    arrow->addSubview(coloured({0, 0, 20, 20}, Color::blueColor()));
    arrow->addSubview(coloured({20, 0, 20, 20}, Color::rgb(0, 1, 0)));
    window->addSubview(arrow);
    EXPECT_TRUE(near(Picture(png()).at(105, 110), kBlue));

    arrow->setTransform(Transform::rotation(std::numbers::pi));
    const Picture turned(png());
    EXPECT_TRUE(near(turned.at(105, 110), kGreen));
    EXPECT_TRUE(near(turned.at(135, 110), kBlue));
}

TEST_F(RendererTest, ChineseTextIsDrawnWithRealGlyphsWithinTheWidthItMeasures) {
    ground();
    const Font font = Font::system(40);
    auto first = std::make_shared<Label>(Rect{0, 0, 60, 60});
    auto second = std::make_shared<Label>(Rect{0, 100, 60, 60});
    first->setText("柯");
    second->setText("岚");
    const std::string line = "柯岚公交 Bus 123";
    auto wide = std::make_shared<Label>(Rect{10, 200, 300, 30});
    wide->setText(line);
    for (const auto& l : {first, second, wide}) {
        l->setBackgroundColor(Color::white());
        l->setFont(l == wide ? Font::system(17) : font);
        window->addSubview(l);
    }
    const Picture shot(png());

    // Moves a label's dark pixels to the label's own pixel origin, so the two glyphs can be laid
    // over each other.
    const auto inkOf = [&](const Label& l) {
        std::set<std::pair<int, int>> local;
        for (auto [x, y] : shot.ink(l.frame())) local.insert({x - int(l.frame().x() * 2), y - int(l.frame().y() * 2)});
        return local;
    };
    const auto a = inkOf(*first), b = inkOf(*second);
    ASSERT_GT(a.size(), 300u);
    ASSERT_GT(b.size(), 300u);
    std::size_t shared = 0;
    for (const auto& p : a) shared += b.count(p);
    EXPECT_LT(shared, std::min(a.size(), b.size()) / 2);  // different glyphs, not one box twice
    // A missing-glyph box has a solid frame; a real glyph's topmost row is a few stroke ends.
    for (const auto* glyph : {&a, &b}) {
        // top is the highest inked row and minX to maxX the glyph's ink width; topRow counts the
        // ink in that highest row.
        int top = 1 << 20, minX = 1 << 20, maxX = -1, topRow = 0;
        for (auto [x, y] : *glyph) {
            top = std::min(top, y);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
        }
        for (auto [x, y] : *glyph) topRow += y == top;
        EXPECT_LT(topRow, (maxX - minX + 1) / 2);
    }

    // Measures the line with the label's font. Its ink must start no further left than x 10 and
    // end between 6 points short of the measured width and the width itself, in pixels at scale 2.
    const double measured = TextMetrics::measure(line, wide->font(), {0, 0}, LineBreak::Clip).width;
    const auto ink = shot.ink(wide->frame());
    ASSERT_FALSE(ink.empty());
    int left = 1 << 20, right = -1;
    for (auto [x, y] : ink) {
        left = std::min(left, x);
        right = std::max(right, x);
    }
    EXPECT_GE(left, 10 * 2);
    EXPECT_LE(right, int((10 + measured) * 2));
    EXPECT_GE(right, int((10 + measured - 6) * 2));  // and it does reach the end of the measured width
}

TEST_F(RendererTest, ControlsShowTheirState) {
    ground();
    auto bar = std::make_shared<NavigationBar>(Rect{0, NavigationBar::kStatusBarHeight, 320, NavigationBar::kHeight});
    bar->setBarTintColor(Color::rgb(0, 1, 0));
    window->addSubview(bar);

    auto toggle = std::make_shared<Switch>(Rect{10, 100, 0, 0});
    toggle->setOn(true);
    auto progress = std::make_shared<ProgressView>(Rect{10, 150, 200, 4});
    // At progress 0.5 of 200 points, x 50 falls in the blue filled part (10 to 110) and x 160 in
    // the grey track.
    progress->setProgress(0.5f);
    progress->setProgressTintColor(Color::blueColor());
    auto field = std::make_shared<TextField>(Rect{10, 200, 200, 30});
    field->setBackgroundColor(Color::white());
    field->setText("站");
    for (const auto& v : std::vector<std::shared_ptr<View>>{toggle, progress, field}) window->addSubview(v);

    // Counts caret-blue pixels over the field on a half-point grid: blue above 200, red under 80
    // and green between 60 and 180. The white field and grey or black text fail the red or blue
    // test.
    const auto caretPixels = [&] {
        const Picture shot(png());
        int blue = 0;
        for (double x = 10; x < 210; x += 0.5) {
            for (double y = 200; y < 230; y += 0.5) {
                const Rgba c = shot.at(x, y);
                blue += c.b > 200 && c.r < 80 && c.g > 60 && c.g < 180;
            }
        }
        return blue;
    };
    const Picture shot(png());
    EXPECT_TRUE(near(shot.at(160, 10), kGreen));  // the bar's colour runs up over the status bar
    EXPECT_TRUE(near(shot.at(160, 50), kGreen));
    EXPECT_TRUE(near(shot.at(20, 115), Rgba{76, 217, 100, 255}));  // on: green
    EXPECT_TRUE(near(shot.at(50, 152), kBlue));
    EXPECT_TRUE(near(shot.at(160, 152), Rgba{183, 183, 183, 255}));
    EXPECT_EQ(caretPixels(), 0);
    field->becomeFirstResponder();
    EXPECT_GT(caretPixels(), 20);
    // Leaves no first responder behind for later tests.
    field->resignFirstResponder();
}

TEST_F(RendererTest, MapDrawsItsLinesAlongTheProjectedPathAndItsMarkersAndCallouts) {
    auto map = std::make_shared<mapkit::MBMapView>(Rect{0, 0, 320, 400});
    const mapkit::MapPoint centre{11971000, 3028000};
    map->setWorldCenter(centre);
    window->addSubview(map);
    // A segment 1,200 by 600 world units through the centre. Its samples come from
    // viewPointFromWorld, so they follow whatever projection the map uses.
    const std::vector<mapkit::MapPoint> path = {{centre.x - 600, centre.y - 300}, {centre.x + 600, centre.y + 300}};
    auto line = std::make_shared<mapkit::MBPolylineOverlay>(path, false);
    line->setColor(0xFFFF0000u);  // opaque blue
    line->setWidth(6);
    map->addOverlay(line);
    auto stop = std::make_shared<mapkit::MBAnnotation>(1, mapkit::MapPoint{centre.x - 400, centre.y + 400},
                                                       mapkit::MBIcon::kStation, Point{0.5, 1});
    stop->setTitle("柯岚站");
    stop->showCallout(true);
    map->addAnnotation(stop);

    const Picture shot(png());
    const Point a = map->viewPointFromWorld(path[0]), b = map->viewPointFromWorld(path[1]);
    for (double t : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(near(shot.at(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t), kBlue));
    }
    const Rgba ground{242, 239, 233, 255};
    // A point 20 points above the middle of the 6-wide line must show the map's plain ground.
    EXPECT_TRUE(near(shot.at((a.x + b.x) / 2, (a.y + b.y) / 2 - 20), ground));

    const Rect icon = map->iconFrame(*stop);
    int marked = 0;
    for (double x = icon.x(); x < icon.maxX(); x += 1) {
        // Counts points of the icon frame that differ from the ground by more than 10 in some
        // channel; more than a third must differ.
        for (double y = icon.y(); y < icon.maxY(); y += 1) marked += !near(shot.at(x, y), ground, 10);
    }
    EXPECT_GT(marked, int(icon.width() * icon.height() / 3));
    EXPECT_FALSE(shot.ink(map->calloutLayout(*stop)->titleRect).empty());
}

TEST_F(RendererTest, BadInputDrawsNothingOfItselfAndSpoilsNothingDrawnAfterIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string junk = "\xff\xfe\xc3(\xe2\x82";
    // Each case builds a view from bad values. A green 50 x 50 view added after it at (200, 400)
    // must still show green at (225, 425), and the PNG must decode.
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<View>()>>> cases = {
        {"NaN frame", [&] { return coloured({nan, 0, 10, nan}, Color::blueColor()); }},
        {"negative size", [&] { return coloured({10, 10, -50, -50}, Color::blueColor()); }},
        {"huge frame", [&] { return coloured({-1e300, -1e300, 1e308, 1e308}, Color::rgb(nan, 0, 2, 1)); }},
        {"NaN alpha", [&] { auto v = coloured({0, 0, 50, 50}, Color::blueColor()); v->setAlpha(nan); return v; }},
        {"flat transform", [&] {
             auto v = coloured({0, 0, 50, 50}, Color::blueColor());
             v->setTransform(Transform::scale(0, 1));
             return v;
         }},
        {"NaN transform", [&] {
             auto v = coloured({0, 0, 50, 50}, Color::blueColor());
             v->setTransform(Transform::rotation(nan));
             return v;
         }},
        {"NaN corners and border", [&] {
             auto v = coloured({0, 0, 50, 50}, Color::blueColor());
             v->mutableLayer().cornerRadius = nan;
             v->mutableLayer().borderWidth = 1e300;
             v->mutableLayer().borderColor = Color::black();
             v->mutableLayer().shadowOpacity = 1;
             v->mutableLayer().shadowOffset = {nan, nan};
             return v;
         }},
        {"invalid UTF-8 and a huge text", [&] {
             auto l = std::make_shared<Label>(Rect{0, 0, 100, 100});
             // 2 << 20 is 2,097,152 'x' characters, wrapped in invalid UTF-8 on both sides.
             l->setText(junk + std::string(2 << 20, 'x') + junk);
             l->setNumberOfLines(0);
             return std::static_pointer_cast<View>(l);
         }},
        {"NaN font size", [&] {
             auto l = std::make_shared<Label>(Rect{0, 0, 100, 100});
             l->setText("柯岚");
             l->setFont(Font::system(nan));
             l->setAdjustsFontSizeToFitWidth(true);
             return std::static_pointer_cast<View>(l);
         }},
        {"missing image and JPEG bytes", [&] {
             auto v = View::make(Rect{0, 0, 100, 100});
             v->addSubview(std::make_shared<ImageView>("no-such-picture"));
             auto jpeg = std::make_shared<ImageView>(Rect{0, 0, 50, 50});
             const std::string jpegHeader("\xff\xd8\xff\xc0\x00\x11\x08\x00\x10\x00\x10", 11);
             jpeg->setImage(Image::fromData(jpegHeader + std::string(20, '\0')));
             v->addSubview(jpeg);
             auto broken = std::make_shared<Button>(Rect{0, 0, 50, 50});
             // A PNG header that claims two billion pixels a side, and nothing after it.
             const std::string forged("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x7f\xff\xff\xff\x7f\xff\xff\xff", 24);
             broken->setImage(Image::fromData(forged));
             v->addSubview(broken);
             writePng(env.root() + "/res/whole.png", 64, 64, Color::blueColor(), Color::blueColor());
             std::ifstream in(env.root() + "/res/whole.png", std::ios::binary);
             const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
             auto cut = std::make_shared<ImageView>(Rect{0, 0, 100, 100});
             cut->setImage(Image::fromData(whole.substr(0, whole.size() / 2)));
             v->addSubview(cut);
             return v;
         }},
        {"map far away", [&] {
             auto m = std::make_shared<mapkit::MBMapView>(Rect{0, 0, 100, 100});
             const mapkit::MapPoint far[] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {0, 0}};
             auto line = std::make_shared<mapkit::MBPolylineOverlay>(far, 3, true);
             line->setWidth(5);
             m->addOverlay(line);
             m->setZoomLevel(20);
             auto marker =
                 std::make_shared<mapkit::MBAnnotation>(0, mapkit::MapPoint{INT32_MAX, INT32_MIN}, 7, Point{nan, nan});
             marker->setIconText(junk, 0xFF000000u, {nan, 1e300});
             marker->showCallout(true);
             m->addAnnotation(marker);
             return std::static_pointer_cast<View>(m);
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        window->removeAllSubviews();
        window->addSubview(make());
        window->addSubview(coloured({200, 400, 50, 50}, Color::rgb(0, 1, 0)));
        const Picture shot(png());
        ASSERT_TRUE(shot.valid());
        EXPECT_TRUE(near(shot.at(225, 425), kGreen));
    }
    // A root of no size still gives a picture.
    EXPECT_TRUE(Picture(display::Renderer::renderPNG(*View::make(Rect{0, 0, -5, nan}), nan)).valid());
}

TEST_F(RendererTest, TheKeyboardShowsItsKeysOverThePageAndUnderWhatIsLaidOverIt) {
    ground();
    auto field = std::make_shared<TextField>(Rect{20, 20, 200, 30});
    field->setReturnKeyType(ReturnKey::Done);
    window->addSubview(field);
    // band is the keyboard's rect in window points, read while no keyboard shows; at that point
    // the page's red fills its top.
    const Rect band = Keyboard::band(window->bounds());
    {
        Picture none(png());
        EXPECT_TRUE(near(none.at(160, band.y() + 3), kRed));  // no keyboard: the page shows
    }
    field->becomeFirstResponder();
    // Returns the frame of the key with that label, or records a failure and returns an empty
    // rect.
    auto keyOf = [&](const std::string& label) {
        for (const auto& k : Keyboard::keys(*window)) {
            if (k.label == label) return k.frame;
        }
        ADD_FAILURE() << label;
        return Rect{};
    };
    const Rect q = keyOf("q"), done = keyOf("完成");
    const Rgba grey{209, 212, 217, 255};
    const Rgba blue{0, 122, 255, 255};
    {
        Picture shown(png());
        EXPECT_TRUE(near(shown.at(band.x() + 1, band.y() + 3), grey));
        EXPECT_TRUE(near(shown.at(q.x() + 3, q.maxY() - 4), kWhite));  // a letter key, beside its letter
        EXPECT_TRUE(near(shown.at(done.x() + 4, done.y() + 6), blue));  // 完成 stands out in blue
        EXPECT_FALSE(shown.ink(q).empty());
    }
    // A view laid over the page after the field took the keyboard lies over the keys.
    window->addSubview(coloured({0, band.y(), 40, band.height()}, Color::rgb255(0, 255, 0)));
    {
        Picture covered(png());
        // x 10 falls inside the 40-point green cover, while x 160 lies outside it on the
        // keyboard's grey.
        EXPECT_TRUE(near(covered.at(10, band.y() + 3), kGreen));
        EXPECT_TRUE(near(covered.at(160, band.y() + 3), grey));
    }
    field->resignFirstResponder();
}

TEST_F(RendererTest, ReportsMovementWhileAnimationsRunAndDrawsTheirPresentValues) {
    ground();
    auto blue = coloured({0, 0, 100, 100}, Color::blueColor());
    window->addSubview(blue);
    EXPECT_FALSE(display::Renderer::isMoving(*window));

    // Alpha runs from 1 to 0 over one second. At 0.5 s, blue at alpha 0.5 over red gives (128, 0,
    // 128).
    Animation::animate(1, [&] { blue->setAlpha(0); });
    env.advance(0.5);
    EXPECT_TRUE(display::Renderer::isMoving(*window));
    EXPECT_TRUE(near(Picture(png()).at(50, 50), Rgba{128, 0, 128, 255}, 4));  // half way, eased
    // At 1.5 s the animation has ended and nothing moves.
    env.advance(1);
    EXPECT_FALSE(display::Renderer::isMoving(*window));

    auto spinner = std::make_shared<ActivityIndicatorView>();
    window->addSubview(spinner);
    // A spinning indicator counts as moving until it is stopped, even with no timed animation
    // running.
    spinner->startAnimating();
    EXPECT_TRUE(display::Renderer::isMoving(*window));
    spinner->stopAnimating();
    EXPECT_FALSE(display::Renderer::isMoving(*window));
}

// A window sleeps until the picture next changes by itself.
TEST_F(RendererTest, TellsWhenThePictureNextMovesByItself) {
    using foundation::AppClock;
    using foundation::seconds;
    ground();
    // distantFuture means nothing in the window changes by itself.
    EXPECT_EQ(display::Renderer::nextMotion(*window, AppClock::now()), foundation::distantFuture());

    // A spinning wheel steps twelve times a second, on whole twelfths of the clock.
    auto spinner = std::make_shared<ActivityIndicatorView>();
    window->addSubview(spinner);
    spinner->startAnimating();
    const auto now = AppClock::now();
    const auto step = display::Renderer::nextMotion(*window, now);
    EXPECT_GT(step, now);
    EXPECT_LE(step, now + seconds(1.0 / 12));
    // The next step, counted in twelfths of a second since the clock's epoch, must be whole. For
    // example, at 10.05 s the next step falls at 121/12 ≈ 10.083 s.
    const double twelfths = foundation::toSeconds(step.time_since_epoch()) * 12;
    EXPECT_NEAR(twelfths, std::round(twelfths), 1e-6);
    spinner->stopAnimating();
    EXPECT_EQ(display::Renderer::nextMotion(*window, AppClock::now()), foundation::distantFuture());

    // A marquee rests a second at its start, then moves all the time; a text that fits never moves.
    auto marquee = std::make_shared<MarqueeLabel>(Rect{0, 0, 100, 20});
    window->addSubview(marquee);
    marquee->setText("短");
    // A text that fits leaves nextMotion at distantFuture.
    EXPECT_EQ(display::Renderer::nextMotion(*window, AppClock::now()), foundation::distantFuture());
    marquee->setText("一条很长很长很长很长很长很长的新闻标题");
    const auto started = AppClock::now();
    auto secondsAfterStart = [&](foundation::TimePoint t) { return foundation::toSeconds(t - started); };
    // The long text's first move comes 1 s after it was set, and 0.25 s later that moment is
    // unchanged.
    EXPECT_NEAR(secondsAfterStart(display::Renderer::nextMotion(*window, started)), 1, 1e-6);
    env.advance(0.25);
    EXPECT_NEAR(secondsAfterStart(display::Renderer::nextMotion(*window, AppClock::now())), 1, 1e-6);
    env.advance(1);
    // Once the rest is over, nextMotion returns the present instant, since the marquee moves every
    // frame.
    EXPECT_EQ(display::Renderer::nextMotion(*window, AppClock::now()), AppClock::now());
    marquee->setHidden(true);
    EXPECT_EQ(display::Renderer::nextMotion(*window, AppClock::now()), foundation::distantFuture());

    // A timed animation moves all the time until it ends.
    auto blue = coloured({0, 0, 10, 10}, Color::blueColor());
    window->addSubview(blue);
    Animation::animate(1, [&] { blue->setAlpha(0.5); });
    // A running animation also asks for a frame now; 1.5 s later, past its 1 s, nothing is left to
    // move.
    EXPECT_EQ(display::Renderer::nextMotion(*window, AppClock::now()), AppClock::now());
    env.advance(1.5);
    EXPECT_EQ(display::Renderer::nextMotion(*window, AppClock::now()), foundation::distantFuture());
}

// A page draws its text, its links in the link colour, underlined, and its
// pictures where the page laid them out, all moved up by its scroll offset.
TEST_F(RendererTest, AWebPageDrawsItsLinksAndPicturesWhereItLaidThemOut) {
    writePng(env.root() + "/res/green.png", 40, 20, Color::rgb(0, 1, 0), Color::rgb(0, 1, 0));
    web::WebPageView::setPictureSource([this](const std::string& url, auto done) {
        std::ifstream in(env.root() + "/res/green.png", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        done(url == "http://h/g.png" ? Image::fromData(bytes.str()) : nullptr, false);
    });
    ground();
    auto web = std::make_shared<WebView>(Rect{0, 20, 320, 300});
    web->setBackgroundColor(Color::white());
    window->addSubview(web);
    web->loadHTMLString("<p>正文<a href=\"http://h/x\">链接链接</a></p><p><img src=\"http://h/g.png\"></p>" +
                        std::string(40, '\n') + "<p>尾</p>");
    env.settle();
    // Resetting the source after settle keeps this lambda, which captures the test, out of later
    // tests.
    web::WebPageView::setPictureSource({});

    auto page = web->page();
    const auto links = page->links({0, 0, 320, 300});
    const auto pictures = page->pictures({0, 0, 320, 300});
    ASSERT_EQ(links.size(), 1u);
    ASSERT_EQ(pictures.size(), 1u);
    // The picture is laid out at the PNG's own 40 x 20 size.
    EXPECT_EQ(pictures[0].frame.size, (Size{40, 20}));
    // At offsets 0 and 7, the link and picture frames are converted to window coordinates each
    // time, so the checks follow the scroll.
    for (double offset : {0.0, 7.0}) {
        SCOPED_TRACE(offset);
        page->setContentOffset({0, offset});
        const Picture shot(png());
        const Rect link = page->convertRectToWindow(links[0].frame);
        // The link's ink is blue, and a line runs under it.
        int blue = 0;
        // Threshold 200 collects coloured link ink as well as dark ink; more than 50 of those
        // pixels must be clearly blue.
        for (const auto& [px, py] : shot.ink(link, 200)) {
            const Rgba c = shot.pixel(px, py);
            if (c.b > 200 && c.r < 100) ++blue;
        }
        EXPECT_GT(blue, 50);
        const Rect picture = page->convertRectToWindow(pictures[0].frame);
        EXPECT_TRUE(near(shot.at(picture.midX(), picture.midY()), kGreen));
        EXPECT_TRUE(near(shot.at(picture.maxX() + 4, picture.midY()), kWhite));
    }
}

// These tests only load pages and read their laid-out lines, so the plain app fixture is enough.
class WebPageTextTest : public testsupport::AppTest {};

TEST_F(WebPageTextTest, ShowsTheTextOfAPageLineByLine) {
    const auto shown = [](WebView& web) {
        std::vector<std::string> out;
        for (const auto& line : web.page()->lines()) out.push_back(line.text);
        return out;
    };
    using Lines = std::vector<std::string>;
    // Head, style, script and comment contents are dropped, and paragraphs, list items and <br>
    // start lines. Entities and the numeric reference become characters, with &nbsp; kept as
    // U+00A0, and runs of spaces and newlines collapse to one space. An unknown entity stays as
    // written, and a cut tag leaves only the text before it.
    const std::vector<std::pair<std::string, Lines>> pages = {
        {"<html><head><title>T</title><style>p{}</style></head><body><p>柯岚&nbsp;公交</p>"
         "<script>var x = '<p>';</script>第二行<br>&#x5C9A;&lt;&amp;&gt;</body></html>",
         {"柯岚\u00A0公交", "第二行", "岚<&>"}},
        {"<ul><li>一</li><li>二</li></ul><!-- <p>hidden</p> -->  a \n  b", {"一", "二", "a b"}},
        {"<p>unclosed &bogus; <b", {"unclosed &bogus;"}},
    };
    for (const auto& [html, lines] : pages) {
        auto web = std::make_shared<WebView>(Rect{0, 0, 320, 400});
        web->loadHTMLString(html);
        env.settle();  // laid out on the layout worker
        EXPECT_EQ(shown(*web), lines) << html;
    }
    auto gbk = std::make_shared<WebView>(Rect{0, 0, 320, 400});
    gbk->loadData("\xbf\xc2\xe1\xb0", "text/plain", "GBK");  // 柯岚 in GBK
    env.settle();
    EXPECT_EQ(shown(*gbk), Lines{"柯岚"});
}
