#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/Renderer.h"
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
    ~Pixels() { cairo_surface_destroy(surface_); }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    // Pixels in [x0, x1) x [y0, y1) for which test(r, g, b) holds.
    template <class Test>
    int count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        const int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
            const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                std::uint32_t word;
                std::memcpy(&word, row + x * 4, 4);
                if (test(int(word >> 16 & 255), int(word >> 8 & 255), int(word & 255))) ++n;
            }
        }
        return n;
    }

private:
    cairo_surface_t* surface_;
};

bool caretBlue(int r, int g, int b) { return r < 40 && g > 90 && g < 150 && b > 220; }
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
    std::string png() { return display::Renderer::renderPNG(*window, 1); }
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
        EXPECT_GT(shot.count(0, 0, int(200 * scale), lastTop, ink), 10);
    }
}
