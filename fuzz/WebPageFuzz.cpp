// The web view's page step on any bytes, as a page served to the app would
// take it: read and cut into pieces (ui::prepareWebHtml), the first pieces
// laid out at the view's width by a headless web page view as it shows the
// page (a few of its pictures there, the rest not to be had), then drawn
// into a cairo surface as the display draws it; then the page is scrolled
// to the end of what is laid out and drawn again there.
//
// Built with clang as a libFuzzer target (scripts/fuzz runs it); built with
// another compiler, it is a program that runs each file named on its
// command line once (see ReplayMain.cpp), e.g. under GCC's sanitizers.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "display/WebPageDrawing.h"
#include "foundation/RunLoop.h"
#include "foundation/TestClock.h"
#include "ui/Image.h"
#include "ui/TextMetrics.h"
#include "web/WebPageView.h"
#include "web/WebSource.h"

namespace {

constexpr double kWidth = 320, kHeight = 480;

struct Setup {
    Setup() {
        // The page's timers (the pieces that follow a millisecond later, the
        // pictures that arrive) run on a clock moved by hand, without sleeping.
        foundation::TestClock::install();
        foundation::RunLoop::setMainThread();
        picture = ui::Image::named("bus");
        // Half the page's pictures are here at once, the rest cannot be had.
        ui::WebPageView::setPictureSource(
            [this](const std::string& url, std::function<void(std::shared_ptr<ui::Image>)> done) {
                done(std::hash<std::string>{}(url) % 2 ? picture : nullptr);
            });
    }
    std::shared_ptr<ui::Image> picture;
};

void draw(const ui::WebPageView& page) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth), int(kHeight));
    cairo_t* cr = cairo_create(surface);
    {
        auto guard = ui::TextMetrics::lock();
        display::drawWebPage(cr, page, page.contentOffset(), page.bounds());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto source = std::make_shared<const ui::WebSource>(ui::prepareWebHtml(bytes));
    auto page = std::make_shared<ui::WebPageView>(ui::Rect{0, 0, kWidth, kHeight});
    page->show(source, "http://fuzz.invalid/docs/page.html");
    foundation::TestClock::advance(0.01);
    draw(*page);
    page->setContentOffset(page->maximumOffset());
    foundation::TestClock::advance(0.01);
    draw(*page);
    page->clear();
    foundation::TestClock::settle();
    return 0;
}
