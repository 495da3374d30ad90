#pragma once

// Draws what a web page laid out (web::WebPageView): the paints of the pieces
// in sight, at the page's scroll offset. Text is drawn with the layout that
// measured it (ui::TextMetrics), so words stand where the page put them.
// Main thread; expects ui::TextMetrics::lock() held.
//
// The picture pipeline (docs/architecture.md, "A picture"): services::ImageLoader
// -> ui::Image -> ui::ImageView or web::WebPageView -> display::draw::image -> display::ImageCache.

#include <cairo.h>

#include "ui/Geometry.h"
#include "web/WebPageView.h"

namespace display {

void drawWebPage(cairo_t* cr, const web::WebPageView& page, ui::Point offset, const ui::Rect& bounds);

}  // namespace display
