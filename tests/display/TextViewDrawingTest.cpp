/*
 * Checks how a text view draws by rendering the whole window to PNG and counting pixels of a
 * colour class inside rectangles. Pixels decodes a PNG into a cairo image surface and owns it,
 * while the fixture builds a white window holding a 200×100 text view in a 14-point system font.
 * Each test changes the view (selection, scroll offset, text, render scale), renders again and
 * compares pixel counts, or compares the text the view-tree dump reports. The last test compares
 * two whole renders byte for byte.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/Renderer.h"
#include "display/ViewTreeDump.h"
#include "support/AppEnvironment.h"
#include "support/PngSurface.h"
#include "ui/Screen.h"
#include "ui/TextView.h"
#include "ui/Window.h"

using namespace ui;

namespace {

// The PNG decoded at one pixel per point; counts pixels of a kind in a rect.
class Pixels {
public:
    explicit Pixels(const std::string& png) : surface_(testsupport::surfaceFromPng(png)) {}
    // Copying is deleted, so each surface is destroyed exactly once.
    ~Pixels() { cairo_surface_destroy(surface_); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    // Pixels in [x0, x1) x [y0, y1) for which test(r, g, b) holds.
    template <class Test>
    int count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        const int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
        // The rectangle is clipped to the surface, so a rectangle that reaches past an edge counts
        // only the pixels that exist. For example, count(-5, 0, 1000, 40) on a 320-wide image
        // reads x from 0 to 319.
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
            // Rows are addressed by stride, which can be larger than width × 4.
            const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                std::uint32_t word;
                // Each pixel is read as one native-endian 32-bit word, cairo's layout for its
                // 32-bit formats, so red sits in bits 16–23 and alpha is ignored.
                std::memcpy(&word, row + x * 4, 4);
                if (test(int(word >> 16 & 255), int(word >> 8 & 255), int(word & 255))) ++n;
            }
        }
        return n;
    }

private:
    cairo_surface_t* surface_;
};

// Every colour that passes caretBlue also passes linkBlue, since caretBlue's bounds lie inside
// linkBlue's.
bool caretBlue(int r, int g, int b) { return r < 40 && g > 90 && g < 150 && b > 220; }
bool linkBlue(int r, int g, int b) { return r < 60 && g > 90 && g < 160 && b > 200; }
bool ink(int r, int g, int b) { return r < 100 && g < 100 && b < 100; }

class TextViewDrawingTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Window> window = std::make_shared<Window>(Screen::main().bounds());
    std::shared_ptr<TextView> box = std::make_shared<TextView>(Rect{0, 0, 200, 100});
    void SetUp() override {
        window->makeKeyAndVisible();
        window->setBackgroundColor(Color::white());
        window->addSubview(box);
        box->setFont(Font::system(14));
    }
    // Scale 1 makes one pixel one point, so the view's point coordinates can be used directly in
    // count().
    std::string png() { return display::Renderer::renderPNG(*window, 1); }
    // What the view tree dump says the text view shows.
    std::string dumped() {
        const foundation::Value tree = display::viewTree(*window);
        // Only the first TextView in the dump is read; with no text view the fallback string makes
        // the comparisons fail.
        for (const auto& v : tree["views"].arrayItems()) {
            if (v["class"].stringValue() == "TextView") return v["text"].stringValue();
        }
        return "(no text view)";
    }
};

}  // namespace

TEST_F(TextViewDrawingTest, TheCaretShowsAtTheSelectionWhileTheBoxHasTheKeyboard) {
    box->setText("一二三");
    {
        Pixels p(png());
        EXPECT_GT(p.count(0, 0, 200, 40, ink), 20);
        EXPECT_EQ(p.count(0, 0, 200, 100, caretBlue), 0);
    }
    ASSERT_TRUE(box->becomeFirstResponder());
    {
        // After the third character: right of the text, on its line.
        Pixels p(png());
        // end works out to 47 (5 + 3 × 14 at the 14-point font). The caret is looked for in x 44
        // to 52 and nowhere left of 44.
        const int end = 5 + 3 * 14;
        EXPECT_GT(p.count(end - 3, 0, end + 6, 40, caretBlue), 8);
        EXPECT_EQ(p.count(0, 0, end - 3, 100, caretBlue), 0);
    }
    box->setSelectedRange({0, 0});
    {
        Pixels p(png());
        EXPECT_GT(p.count(3, 0, 10, 40, caretBlue), 8);
        EXPECT_EQ(p.count(12, 0, 200, 100, caretBlue), 0);
    }
}

TEST_F(TextViewDrawingTest, AScrolledBoxDrawsItsTextMoved) {
    box->setEditable(false);
    box->setText("一\n\n\n\n\n\n\n\n\n\n二");
    // Renders afresh on each call, so every call sees the current offset.
    const auto inkAtTop = [this] { return Pixels(png()).count(0, 0, 200, 30, ink); };
    EXPECT_GT(inkAtTop(), 10);
    box->setContentOffset({0, 60});
    EXPECT_EQ(inkAtTop(), 0);
    box->setContentOffset(box->maximumOffset());
    EXPECT_GT(Pixels(png()).count(0, 60, 200, 100, ink), 10);
}

TEST_F(TextViewDrawingTest, ALongTextOfParagraphsEndsWhereItWasMeasuredAtEveryScale) {
    box->setEditable(false);
    std::string text;
    for (int i = 0; i < 40; ++i) text += "第" + std::to_string(i) + "段\n\n";
    box->setText(text + "末");
    box->setContentOffset(box->maximumOffset());
    for (double scale : {1.0, 1.65625, 2.0}) {
        SCOPED_TRACE(scale);
        const Pixels shot(display::Renderer::renderPNG(*window, scale));
        // The last line stands at the bottom of the box, above its inset; nothing is drawn below it.
        const int lastTop = int((100 - TextView::kTextInset.bottom - 20) * scale), bottom = int(100 * scale);
        EXPECT_GT(shot.count(0, lastTop, int(200 * scale), bottom, ink), 10);
        // Earlier lines must still show above the last line.
        EXPECT_GT(shot.count(0, 0, int(200 * scale), lastTop, ink), 10);
    }
}

TEST_F(TextViewDrawingTest, ABigTextIsDrawnAndDumpedWhereItIsInSight) {
    box->setFrame({0, 0, 300, 300});
    box->setEditable(false);
    box->setDataDetectorTypes(DataDetectorAll);
    const std::string end = "详见 https://bus.kelan.example/end";
    std::string paragraphs;
    // Sixteen thousand paragraphs make the text large before the address is appended.
    for (int i = 1; i <= 16000; ++i) paragraphs += "第" + std::to_string(i) + "段：请乘客排队候车。\n";
    const struct {
        const char* name;
        std::string text, beginning;
        bool toTheEnd;
    } cases[] = {
        {"letters without a break point", std::string(262000, 'a') + end, "aaaa", false},
        {"paragraphs", paragraphs + end, "第1段：请乘客排队候车。\n第2段", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->setText(c.text);
        box->setContentOffset({0, 0});
        EXPECT_GT(Pixels(png()).count(0, 0, 300, 30, ink), 20);
        // rfind with position 0 is true only when the dump starts with the given beginning.
        EXPECT_EQ(dumped().rfind(c.beginning, 0), 0u);
        if (!c.toTheEnd) continue;
        // Where the wheel takes the rider: the last line at the bottom, its address in link blue.
        for (int i = 0; i < 100 && box->contentOffset().y < box->maximumOffset().y; ++i) {
            window->wheel({150, 150}, {0, -1000});
            env.advance(1);
        }
        EXPECT_EQ(box->contentOffset(), box->maximumOffset());
        const std::string shown = dumped();
        EXPECT_EQ(shown.substr(shown.size() - end.size()), end);
        const Pixels shot(png());
        // The data detectors colour the address, which must lie in the bottom 60 points only.
        EXPECT_GT(shot.count(0, 240, 300, 300, linkBlue), 20);
        EXPECT_EQ(shot.count(0, 0, 300, 240, linkBlue), 0);
    }
}

TEST_F(TextViewDrawingTest, ATextLaidOutInPartsIsDrawnAsOneLayoutOfItWould) {
    // An editable view lays its text out whole: the same text read-only must look the same.
    box->setFrame({0, 0, 300, 500});
    // whole shares box's frame and font and stays editable, so it is the reference layout.
    auto whole = std::make_shared<TextView>(box->frame());
    whole->setFont(box->font());
    window->addSubview(whole);
    box->setEditable(false);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"letters without a break point (broken words hyphenated)", std::string(6000, 'a')},
        {"a long Chinese paragraph", [] {
             std::string t;
             for (int i = 0; i < 120; ++i) t += "柯岚公交提醒乘客文明乘车，先下后上。";
             return t;
         }()},
        {"paragraphs", [] {
             std::string t;
             // A blank line follows every fifth paragraph, when i % 5 is 0.
             for (int i = 1; i <= 400; ++i) t += "第" + std::to_string(i) + "段：请乘客排队候车。\n" + (i % 5 ? "" : "\n");
             return t;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        box->setText(c.text);
        whole->setText(c.text);
        // Pixel comparison only makes sense once both layouts agree on size.
        ASSERT_EQ(box->contentSize(), whole->contentSize());
        // Offsets step 700 points from 0 through the scroll range.
        for (double y = 0; y < box->maximumOffset().y; y += 700) {
            SCOPED_TRACE(y);
            box->setContentOffset({0, y});
            whole->setContentOffset({0, y});
            // Only one of the two overlapping views is visible in each render, so both renders
            // show the same frame.
            box->setHidden(false);
            whole->setHidden(true);
            const std::string parts = png();
            box->setHidden(true);
            whole->setHidden(false);
            // Comparing with EXPECT_TRUE keeps a failure from printing both PNG strings.
            EXPECT_TRUE(parts == png());
        }
    }
}
