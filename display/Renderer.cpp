/*
 * Draws a tree of ui views into a cairo context, and makes PNG screenshots of such a tree. render
 * takes the text lock and an image-cache frame, then drawView works down the tree. Each view is
 * placed by its presentation frame and transform, culled against the clip, faded as one group, and
 * gets a shadow, its background, its kind's content (drawContent), its subviews at the bounds
 * origin and its border. Scroll views skip subviews that mayShow rules out, and the root also
 * places the keyboard band and table separators. renderPNG redraws until the pictures are decoded,
 * and isMoving/nextMotion let a caller know whether and when to redraw.
 */
#include "display/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <pango/pangocairo.h>

#include "display/BlurDrawing.h"
#include "display/Drawing.h"
#include "display/ImageCache.h"
#include "display/MapDrawing.h"
#include "display/PickerDrawing.h"
#include "display/PickerViewDrawing.h"
#include "display/TextLinks.h"
#include "display/WebPageDrawing.h"
#include "foundation/Clock.h"
#include "foundation/TextUtil.h"
#include "mapkit/MBMapView.h"
#include "ui/BlurView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/MarqueeLabel.h"
#include "ui/NavigationBar.h"
#include "ui/PageControl.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextMetrics.h"
#include "ui/TextView.h"
#include "web/WebPageView.h"
#include "web/WebView.h"

namespace display {

namespace {

using draw::finiteOr;

// Deeper trees than this are cut off rather than risking the stack.
constexpr int kMaxDepth = 256;
// Caps each side of a renderPNG surface; a 5000-point-wide root at scale 2 gets 8192 pixels, not
// 10000.
constexpr int kMaxPixelsPerSide = 8192;
// Screenshots drawn again at most while pictures they show are being decoded.
constexpr int kScreenshotRounds = 8;
// Used by renderPNG when the scale given is NaN, infinite, zero or negative.
constexpr double kDefaultScale = 2;

const ui::Color kSystemBlue = ui::Color::rgb255(0, 122, 255);
const ui::Color kPlaceholderGray = ui::Color::white(0.7);
const ui::Color kSelectedCellGray = ui::Color::white(0.85);
const ui::Color kSwitchGreen = ui::Color::rgb255(76, 217, 100);
const ui::Color kTrackGray = ui::Color::rgb255(183, 183, 183);

ui::Rect boundsOf(const ui::Rect& frame) { return {0, 0, frame.width(), frame.height()}; }

// ---- Controls and content of the view kinds

void drawLabel(cairo_t* cr, const ui::Label& label, const ui::Rect& bounds) {
    // Builds the style from the label's own settings, so the text wraps, truncates and casts its
    // shadow as the label says.
    draw::TextStyle style;
    style.font = label.effectiveFont();
    style.color = label.textColor();
    style.alignment = label.textAlignment();
    style.lineBreak = label.lineBreakMode();
    style.maxLines = label.numberOfLines();
    style.shadowColor = label.shadowColor();
    style.shadowOffset = label.shadowOffset();
    draw::text(cr, label.text(), style, bounds);
}

// A marquee that scrolls: the text at -offset, its copy copySpacing() to the
// right, faded at both edges when the label asks for it.
void drawMarquee(cairo_t* cr, const ui::MarqueeLabel& label, const ui::Rect& bounds) {
    if (!label.scrolls()) {
        drawLabel(cr, label, bounds);
        return;
    }
    // A NaN or infinite offset is drawn as 0 rather than handed to cairo.
    const double offset = finiteOr(label.presentationOffset(), 0);
    const double width = label.textWidth();
    draw::TextStyle style;
    style.font = label.font();
    style.color = label.textColor();
    style.lineBreak = ui::LineBreak::Clip;
    style.shadowColor = label.shadowColor();
    style.shadowOffset = label.shadowOffset();
    // The fade is capped at half the width so the mask's stops stay in order, e.g. width 100 with
    // fadeLength 80 gives fade 50, and both inner stops land at 0.5.
    const double fade = std::min(finiteOr(label.fadeLength(), 0), bounds.width() / 2);

    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, bounds.width(), bounds.height());
    cairo_clip(cr);
    // Both copies go into one group, so the mask below fades them together rather than one by one.
    if (fade > 0) cairo_push_group(cr);
    // The second copy trails the first by copySpacing(), so it fills the gap as the first moves
    // off to the left.
    for (double x : {-offset, -offset + label.copySpacing()}) {
        draw::text(cr, label.text(), style, {x, 0, width + 1, bounds.height()});
    }
    if (fade > 0) {
        cairo_pop_group_to_source(cr);
        // A horizontal alpha ramp over the label: 0 at each side, 1 from edge to 1 - edge of the
        // width.
        cairo_pattern_t* mask = cairo_pattern_create_linear(0, 0, bounds.width(), 0);
        const double edge = fade / bounds.width();
        cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(mask, edge, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(mask, 1 - edge, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, 0);
        cairo_mask(cr, mask);
        cairo_pattern_destroy(mask);
    }
    cairo_restore(cr);
}

// A null picture, or one whose size is NaN, infinite or negative, counts as zero-sized, so it is
// neither laid out nor drawn.
ui::Size imageSize(const std::shared_ptr<ui::Image>& image) {
    if (!image) return {};
    const ui::Size s = image->size();
    if (!std::isfinite(s.width) || !std::isfinite(s.height) || s.width < 0 || s.height < 0) return {};
    return s;
}

// A button lays out its image and title side by side within its content
// insets, each moved by its own insets, together as its horizontal
// alignment says and each centred vertically, as the phone's buttons do.
void drawButton(cairo_t* cr, const ui::Button& button, const ui::Rect& bounds) {
    draw::image(cr, button.currentBackgroundImage(), bounds, ui::ContentMode::ScaleToFill);

    const ui::Rect content = draw::inset(bounds, button.contentEdgeInsets());
    const ui::Rect imageArea = draw::inset(content, button.imageEdgeInsets());
    const ui::Rect titleArea = draw::inset(content, button.titleEdgeInsets());
    const auto image = button.currentImage();
    ui::Size imageFits = imageSize(image);
    // Only a picture that is too large in either direction is scaled; smaller ones keep their own
    // size.
    if (imageFits.width > imageArea.width() || imageFits.height > imageArea.height()) {
        // A picture larger than the button is shrunk to fit, keeping its shape.
        const ui::Rect fitted = draw::placeImage(imageFits, imageArea, ui::ContentMode::ScaleAspectFit);
        imageFits = fitted.size;
    }
    const ui::Label& titleLabel = button.titleLabel();
    const std::string title = button.currentTitle();
    const bool oneLine = titleLabel.numberOfLines() == 1;
    // The title gets whatever width the picture leaves in the title area. A one-line title is then
    // narrowed to its measured width; one with more lines keeps all of it.
    const double room = std::max(0.0, titleArea.width() - imageFits.width);
    double titleWidth = title.empty() ? 0 : room;
    // E.g. room 100: a title measuring 60 gets 60, and one measuring 140 gets 100 and is truncated
    // at its tail.
    if (oneLine && titleWidth > 0) titleWidth = std::min(draw::lineWidth(title, titleLabel.font(), room), room);
    const double total = imageFits.width + titleWidth;

    double imageX = 0, titleX = 0;
    // Centre alignment centres picture and title as one group, e.g. both areas centred at 50,
    // picture 20 and title 40: total 60, imageX 20, titleX 40.
    switch (button.contentHorizontalAlignment()) {
        case ui::TextAlignment::Left:
            imageX = imageArea.x();
            titleX = titleArea.x() + imageFits.width;
            break;
        case ui::TextAlignment::Right:
            imageX = imageArea.maxX() - total;
            titleX = titleArea.maxX() - titleWidth;
            break;
        case ui::TextAlignment::Center:
            imageX = imageArea.midX() - total / 2;
            titleX = titleArea.midX() - total / 2 + imageFits.width;
            break;
    }
    if (image && imageFits.width > 0 && imageFits.height > 0) {
        draw::image(cr, image, {imageX, imageArea.midY() - imageFits.height / 2, imageFits.width, imageFits.height},
                    ui::ContentMode::ScaleToFill);
    }
    // An empty title, or one with no room left beside the picture, draws nothing more.
    if (title.empty() || titleWidth <= 0) return;
    draw::TextStyle style;
    style.font = titleLabel.font();
    style.color = button.currentTitleColor();
    // A one-line title's box is exactly its width, so it is left-aligned in it whatever the label
    // says.
    style.alignment = oneLine ? ui::TextAlignment::Left : titleLabel.textAlignment();
    style.lineBreak = oneLine ? ui::LineBreak::TruncateTail : titleLabel.lineBreakMode();
    style.maxLines = titleLabel.numberOfLines();
    style.shadowColor = titleLabel.shadowColor();
    style.shadowOffset = titleLabel.shadowOffset();
    draw::text(cr, title, style, {titleX, titleArea.y(), titleWidth, titleArea.height()});
}

// Emits one bullet for each byte that is not a UTF-8 continuation byte, i.e. one per code point:
// "aé" (3 bytes) gives two bullets.
std::string bullets(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) out += "\u2022";
    }
    return out;
}

// The text (or the grey placeholder) on one line; while the field has the
// keyboard, a caret after the text, the end of a long text kept in view, and
// the clear button when the field has one.
void drawTextField(cairo_t* cr, const ui::TextField& field, const ui::Rect& bounds) {
    draw::image(cr, ImageCache::named(field.backgroundImageName()), bounds, ui::ContentMode::ScaleToFill);
    const bool editing = field.isFirstResponder();
    const bool clearButton = editing && field.hasClearButton() && !field.text().empty();
    ui::Rect area = draw::inset(bounds, 4, 0);
    // The clear button takes 22 points from the right of the text area.
    if (clearButton) area.size.width = std::max(0.0, area.width() - 22);

    const bool empty = field.text().empty();
    const std::string shown =
        empty ? field.placeholder() : (field.isSecureTextEntry() ? bullets(draw::cutText(field.text())) : field.text());
    const double width = shown.empty() ? 0 : draw::lineWidth(shown, field.font());
    draw::TextStyle style;
    style.font = field.font();
    style.color = empty ? kPlaceholderGray : field.textColor();
    style.alignment = field.textAlignment();
    style.lineBreak = ui::LineBreak::Clip;

    ui::Rect box = area;
    // While editing, a text wider than the area, less the 2-point caret, is drawn left-aligned
    // with its end 2 points from the right, e.g. area x 4 and width 100 with text 150: the box
    // starts at -48 and the clip hides its start.
    const bool scrolled = !empty && editing && width > area.width() - 2;
    if (scrolled) {
        box = {area.maxX() - 2 - width, area.y(), width, area.height()};
        style.alignment = ui::TextAlignment::Left;
    }
    cairo_save(cr);
    // Clips horizontally to the text area only, so the text never runs under the clear button or
    // the insets.
    cairo_rectangle(cr, area.x(), bounds.y(), area.width(), bounds.height());
    cairo_clip(cr);
    draw::text(cr, shown, style, box);
    cairo_restore(cr);

    if (editing) {
        const double textWidth = empty ? 0 : width;
        // The caret goes after the text, as its alignment places it; with right alignment or
        // scrolled text it sits at the area's right end.
        double x = area.x() + textWidth;
        if (scrolled) {
            x = area.maxX() - 2;
        } else if (field.textAlignment() == ui::TextAlignment::Center) {
            x = area.midX() + textWidth / 2;
        } else if (field.textAlignment() == ui::TextAlignment::Right) {
            x = area.maxX() - 2;
        }
        // Keeps the caret inside the area; the max stops clamp's range from inverting when the
        // area is narrower than 2 points.
        x = std::clamp(x, area.x(), std::max(area.x(), area.maxX() - 2));
        const double height = std::min(bounds.height(), ui::TextMetrics::lineHeight(field.font()));
        draw::fillRect(cr, {x, bounds.midY() - height / 2, 2, height}, kSystemBlue);
    }
    if (clearButton) {
        // A grey disc of radius 7 whose centre is 13 points in from the right edge, crossed by a
        // white X.
        const double cx = bounds.maxX() - 13, cy = bounds.midY(), r = 7;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
        draw::setColor(cr, ui::Color::white(0.7));
        cairo_fill(cr);
        cairo_move_to(cr, cx - 3, cy - 3);
        cairo_line_to(cr, cx + 3, cy + 3);
        cairo_move_to(cr, cx + 3, cy - 3);
        cairo_line_to(cr, cx - 3, cy + 3);
        cairo_set_line_width(cr, 1.5);
        draw::setColor(cr, ui::Color::white());
        cairo_stroke(cr);
    }
}

// The wrapped text at its scroll offset, the parts in sight only, and,
// while the view has the keyboard, a caret where its selection starts.
void drawTextView(cairo_t* cr, const ui::TextView& box, ui::Point offset) {
    const ui::Rect area = box.textRect();
    // The text rect is moved by the scroll offset; top and top plus the view's height give the
    // range of text lines drawTextParts needs to draw.
    const ui::Rect shifted{area.x() - offset.x, area.y() - offset.y, area.width(), area.height()};
    const double top = offset.y - area.y();
    drawTextParts(cr, box, shifted, top, top + box.bounds().height());
    if (!box.isFirstResponder()) return;

    const std::string shown = draw::cutText(box.text());
    // The selection's location counts UTF-16 units; Pango's cursor call takes a byte index, so it
    // is converted against the same text the layout is built from.
    const std::size_t caret = foundation::utf8OffsetOfUtf16(shown, box.selectedRange().location);
    // Built with the text rect's width, word wrap and the view's alignment, so the caret's line
    // and x match the drawn text.
    auto* layout = static_cast<PangoLayout*>(ui::TextMetrics::createLayout(
        cr, shown, box.font(), area.width(), ui::LineBreak::WordWrap, box.textAlignment()));
    if (!layout) return;
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, static_cast<int>(caret), &strong, nullptr);
    g_object_unref(layout);
    // The caret is moved 1 point right and kept inside the shifted text rect.
    const double x = std::clamp(shifted.x() + double(strong.x) / PANGO_SCALE + 1, shifted.x(),
                                std::max(shifted.x(), shifted.maxX() - 1));
    // When Pango gives no height, a line of the view's font is used.
    const double height = strong.height > 0 ? double(strong.height) / PANGO_SCALE : ui::TextMetrics::lineHeight(box.font());
    draw::fillRect(cr, {x, shifted.y() + double(strong.y) / PANGO_SCALE, 2, height}, kSystemBlue);
}

void drawPageControl(cairo_t* cr, const ui::PageControl& pages, const ui::Rect& bounds) {
    for (const auto& dot : pages.dots()) {
        const ui::Rect r = dot.frame;
        cairo_new_sub_path(cr);
        // Dot frames are relative to the control, so each dot's centre is moved by the bounds
        // origin.
        cairo_arc(cr, bounds.x() + r.midX(), bounds.y() + r.midY(), r.width() / 2, 0, 2 * std::numbers::pi);
        draw::setColor(cr, dot.page == pages.currentPage() ? pages.currentPageIndicatorTintColor()
                                                         : pages.pageIndicatorTintColor());
        cairo_fill(cr);
    }
}

void drawProgress(cairo_t* cr, const ui::ProgressView& progress, const ui::Rect& bounds) {
    draw::fillRect(cr, bounds, kTrackGray);
    // NaN progress shows an empty track; values outside 0 to 1 show an empty or a full bar.
    const double fraction = std::clamp(finiteOr(progress.progress(), 0), 0.0, 1.0);
    draw::fillRect(cr, {bounds.x(), bounds.y(), bounds.width() * fraction, bounds.height()},
                   progress.progressTintColor());
}

// How many phases the spinner steps through each second; drawSpinner and nextMotionOf both use it.
constexpr double kSpinnerSteps = 12;  // a second

// Twelve spokes fading round; the brightest steps on twelve times a second
// of the application clock while the wheel spins.
void drawSpinner(cairo_t* cr, const ui::ActivityIndicatorView& spinner, const ui::Rect& bounds) {
    const double outer = std::min(bounds.width(), bounds.height()) / 2;
    if (!(outer > 0)) return;
    const ui::Color color =
        spinner.style() == ui::ActivityIndicatorView::Style::Gray ? ui::Color::gray() : ui::Color::white();
    int phase = 0;
    if (spinner.isAnimating()) {
        const double t = foundation::toSeconds(foundation::AppClock::now().time_since_epoch());
        // E.g. t = 10.25 s: 123 mod 12 gives phase 3, so spoke 3 is brightest. A still wheel keeps
        // phase 0.
        phase = static_cast<int>(std::fmod(std::fabs(t) * kSpinnerSteps, kSpinnerSteps));
    }
    cairo_save(cr);
    cairo_translate(cr, bounds.midX(), bounds.midY());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, outer * 0.18);
    for (int i = 0; i < 12; ++i) {
        // Spoke 0 points straight up, and each next one is 30 degrees further clockwise.
        const double angle = i * std::numbers::pi / 6 - std::numbers::pi / 2;
        // Counts how many steps spoke i is behind the phase, kept in 0 to 11 when phase - i is
        // negative; alpha falls 0.07 per step, from 1 down to 0.23.
        const int age = ((phase - i) % 12 + 12) % 12;
        cairo_move_to(cr, std::cos(angle) * outer * 0.5, std::sin(angle) * outer * 0.5);
        cairo_line_to(cr, std::cos(angle) * outer * 0.9, std::sin(angle) * outer * 0.9);
        draw::setColor(cr, color, 1 - age * 0.07);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void drawSwitch(cairo_t* cr, const ui::Switch& control, const ui::Rect& bounds) {
    const double h = bounds.height(), w = bounds.width();
    // A zero, negative or NaN size draws nothing.
    if (!(h > 0) || !(w > 0)) return;
    if (control.isOn()) {
        draw::fillRect(cr, bounds, kSwitchGreen, h / 2);
    } else {
        draw::fillRect(cr, bounds, ui::Color::white(0.9), h / 2);
        draw::fillRect(cr, draw::inset(bounds, 1.5, 1.5), ui::Color::white(), h / 2);
    }
    // The knob is a circle inset 2 points, at the right end when on and the left end when off; its
    // shadow is drawn first so the knob covers it.
    const double knob = std::max(0.0, h - 4);
    const double x = control.isOn() ? w - 2 - knob : 2;
    draw::shadow(cr, {x, 2, knob, knob}, knob / 2, ui::Color::black(), 0.25, {0, 1}, 1.5);
    draw::fillRect(cr, {x, 2, knob, knob}, ui::Color::white(), knob / 2);
}

void drawWebView(cairo_t* cr, const ui::WebView& web, const ui::Rect& bounds) {
    // A page is white unless the view says otherwise; its page view draws the page.
    if (!draw::isVisible(web.backgroundColor())) draw::fillRect(cr, bounds, ui::Color::white());
}

// The bar's background, image or colour, runs up across the status bar strip
// when the bar stands right below it, so the top of the screen is the bar's.
void drawNavigationBar(cairo_t* cr, const ui::NavigationBar& bar, const ui::Rect& bounds) {
    // The bar's top in window coordinates; a bar within 1 point of the status bar's height is
    // taken to stand right below it.
    const double top = bar.convertRectToWindow(bar.bounds()).y();
    const double strip =
        std::fabs(top - ui::NavigationBar::kStatusBarHeight) < 1 ? ui::NavigationBar::kStatusBarHeight : 0;
    // The negative y runs the background up over the strip. This works because drawView draws the
    // background before it clips to the bar's bounds.
    const ui::Rect area{0, -strip, bounds.width(), bounds.height() + strip};
    draw::fillRect(cr, area, draw::isVisible(bar.backgroundColor()) ? bar.backgroundColor() : bar.barTintColor());
    draw::image(cr, bar.backgroundImage(), area, ui::ContentMode::ScaleToFill);
}

void chevron(cairo_t* cr, double x, double cy, double size, const ui::Color& color) {
    cairo_move_to(cr, x, cy - size);
    cairo_line_to(cr, x + size, cy);
    cairo_line_to(cr, x, cy + size);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    draw::setColor(cr, color);
    cairo_stroke(cr);
}

void drawCell(cairo_t* cr, const ui::TableViewCell& cell, const ui::Rect& bounds) {
    if (cell.isSelected() && cell.selectionStyle() != ui::CellSelectionStyle::None) {
        draw::fillRect(cr, bounds, kSelectedCellGray);
    }
    // A cell with its own accessory view draws no built-in accessory; that view draws itself as a
    // subview.
    if (cell.accessoryView()) return;
    const double cy = bounds.midY(), right = bounds.maxX() - 15;
    switch (cell.accessoryType()) {
        case ui::CellAccessory::None:
            break;
        case ui::CellAccessory::DisclosureIndicator:
            chevron(cr, right - 6, cy, 6, ui::Color::white(0.78));
            break;
        case ui::CellAccessory::DetailDisclosureButton:
            cairo_new_sub_path(cr);
            cairo_arc(cr, right - 10, cy, 10, 0, 2 * std::numbers::pi);
            draw::setColor(cr, kSystemBlue);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            chevron(cr, right - 12, cy, 4, kSystemBlue);
            break;
        case ui::CellAccessory::Checkmark:
            cairo_move_to(cr, right - 14, cy);
            cairo_line_to(cr, right - 9, cy + 5);
            cairo_line_to(cr, right, cy - 6);
            cairo_set_line_width(cr, 2);
            draw::setColor(cr, kSystemBlue);
            cairo_stroke(cr);
            break;
    }
}

// The thin bars that show where a scroll view is, while the rider moves it.
void drawScrollIndicators(cairo_t* cr, const ui::ScrollView& scroll, const ui::Rect& bounds, ui::Point offset) {
    // Indicators show only while the scroll view is dragged or decelerating.
    if (!scroll.isDragging() && !scroll.isDecelerating()) return;
    const ui::Size content = scroll.contentSize();
    const ui::Color color = ui::Color::black().withAlpha(0.35);
    if (scroll.showsVerticalScrollIndicator() && content.height > bounds.height() && bounds.height() > 0) {
        // Length is in proportion to how much of the content shows, at least 36. E.g. height 400
        // and content 1600 give 100 with 300 of travel, and offset 600 of 1200 puts the bar at
        // 150.
        const double length = std::max(36.0, bounds.height() * bounds.height() / content.height);
        const double travel = bounds.height() - length;
        const double at = std::clamp(offset.y / (content.height - bounds.height()), 0.0, 1.0) * travel;
        draw::fillRect(cr, {bounds.width() - 3.5, at, 2.5, length}, color, 1.25);
    }
    if (scroll.showsHorizontalScrollIndicator() && content.width > bounds.width() && bounds.width() > 0) {
        const double length = std::max(36.0, bounds.width() * bounds.width() / content.width);
        const double travel = bounds.width() - length;
        const double at = std::clamp(offset.x / (content.width - bounds.width()), 0.0, 1.0) * travel;
        draw::fillRect(cr, {at, bounds.height() - 3.5, length, 2.5}, color, 1.25);
    }
}

void drawSeparator(cairo_t* cr, const ui::TableView& table, const ui::Rect& cellFrame) {
    // Only single-line separators are drawn: 0.5 points high along the cell's bottom, inset 15
    // from its left.
    if (table.separatorStyle() != ui::SeparatorStyle::SingleLine) return;
    draw::fillRect(cr, {cellFrame.x() + 15, cellFrame.maxY() - 0.5, std::max(0.0, cellFrame.width() - 15), 0.5},
                   table.separatorColor());
}

// The content a view of each kind draws over its background, below its subviews.
void drawContent(cairo_t* cr, const ui::View& view, const ui::Rect& bounds) {
    // The first matching kind wins. A MarqueeLabel is also a Label, so it has to be tested first
    // or it would draw as a plain label.
    if (auto* marquee = dynamic_cast<const ui::MarqueeLabel*>(&view)) {
        drawMarquee(cr, *marquee, bounds);
    } else if (auto* label = dynamic_cast<const ui::Label*>(&view)) {
        drawLabel(cr, *label, bounds);
    } else if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
        drawButton(cr, *button, bounds);
    } else if (auto* field = dynamic_cast<const ui::TextField*>(&view)) {
        drawTextField(cr, *field, bounds);
    } else if (auto* box = dynamic_cast<const ui::TextView*>(&view)) {
        drawTextView(cr, *box, view.presentationBoundsOrigin());
    } else if (auto* page = dynamic_cast<const web::WebPageView*>(&view)) {
        drawWebPage(cr, *page, view.presentationBoundsOrigin(), bounds);
    } else if (auto* toggle = dynamic_cast<const ui::Switch*>(&view)) {
        drawSwitch(cr, *toggle, bounds);
    } else if (auto* pages = dynamic_cast<const ui::PageControl*>(&view)) {
        drawPageControl(cr, *pages, bounds);
    } else if (auto* progress = dynamic_cast<const ui::ProgressView*>(&view)) {
        drawProgress(cr, *progress, bounds);
    } else if (auto* spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&view)) {
        drawSpinner(cr, *spinner, bounds);
    } else if (auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) {
        // Until its new picture is decoded, the one it showed before stays.
        if (draw::image(cr, imageView->image(), bounds, imageView->contentMode()) == draw::ImageDrawn::Decoding) {
            draw::image(cr, imageView->standIn(), bounds, imageView->contentMode());
        } else {
            // Any result other than Decoding is reported to the view through imageDrawn().
            imageView->imageDrawn();
        }
    } else if (auto* web = dynamic_cast<const ui::WebView*>(&view)) {
        drawWebView(cr, *web, bounds);
    } else if (auto* cell = dynamic_cast<const ui::TableViewCell*>(&view)) {
        drawCell(cr, *cell, bounds);
    } else if (auto* map = dynamic_cast<const mapkit::MBMapView*>(&view)) {
        drawMapContent(cr, *map);
    } else if (drawPickerContent(cr, view, bounds)) {
    } else if (drawPickerViewContent(cr, view, bounds)) {
    }
}

bool clips(const ui::View& view) {
    // Scroll views clip whatever their flags say.
    return view.clipsToBounds() || view.layer().masksToBounds || dynamic_cast<const ui::ScrollView*>(&view);
}

// Applies the view's presentation transform about its centre; false when it
// flattens the view to nothing (or is not a number), which draws nothing.
bool applyTransform(cairo_t* cr, const ui::Transform& t, const ui::Rect& bounds) {
    // An identity transform adds nothing. NaN or infinite values, or a determinant under 1e-9 (the
    // view squashed flat), make drawView skip the view.
    if (t.isIdentity()) return true;
    const double values[] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); })) return false;
    if (std::fabs(t.a * t.d - t.b * t.c) < 1e-9) return false;
    // Cairo transforms about the origin, so moving to the centre and back again turns or scales
    // the view about its centre; the translation parts are clamped first.
    cairo_translate(cr, bounds.width() / 2, bounds.height() / 2);
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, draw::clampCoordinate(t.tx), draw::clampCoordinate(t.ty));
    cairo_transform(cr, &m);
    cairo_translate(cr, -bounds.width() / 2, -bounds.height() / 2);
    return true;
}

// Whether the rect (in user space) can be seen through the present clip.
bool inClip(cairo_t* cr, const ui::Rect& r) {
    double x1, y1, x2, y2;
    // An empty clip has no area, so nothing is in it.
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return x1 < x2 && y1 < y2 && r.x() < x2 && x1 < r.maxX() && r.y() < y2 && y1 < r.maxY();
}

// How far a view's drawing may reach beyond its frame without a shadow: a
// line of text taller than its label, a bar's strip above it.
constexpr double kSpill = 60;

// Whether anything a subview draws can fall within area (a rect in its
// superview's content coordinates): its frame grown by what may spill out of
// it, or, for a view that does not clip, whatever its own subviews draw.
bool mayShow(const ui::View& view, const ui::Rect& area, int depth) {
    if (depth > kMaxDepth || view.isHidden() || !(view.presentationAlpha() > 0)) return false;
    const ui::Rect raw = view.presentationFrame();
    if (!draw::isFinite(raw)) return false;
    // A turned or scaled view is always kept, so culling never drops something that could be in
    // sight.
    if (!view.presentationTransform().isIdentity()) return true;  // turned or scaled: not worth working out
    const ui::Rect frame = draw::sane(raw);
    const ui::View::Layer& layer = view.layer();
    double spill = kSpill;
    if (layer.shadowOpacity > 0) {
        // Shadow radius is taken in 0 to 50, plus the larger offset part, e.g. radius 8 and offset
        // (0, 3) make spill 71.
        spill += std::clamp(finiteOr(layer.shadowRadius, 0), 0.0, 50.0) +
                 std::max(std::fabs(finiteOr(layer.shadowOffset.width, 0)), std::fabs(finiteOr(layer.shadowOffset.height, 0)));
    }
    if (draw::inset(frame, -spill, -spill).intersects(area)) return true;
    // A clipping view whose grown frame misses the area cannot show its subviews there either.
    if (clips(view)) return false;
    const ui::Point origin = view.presentationBoundsOrigin();
    // Moves area into the view's content coordinates: less its frame origin, plus its bounds
    // origin, as drawView does for subviews.
    const ui::Rect inner{area.x() - frame.x() + draw::clampCoordinate(origin.x),
                         area.y() - frame.y() + draw::clampCoordinate(origin.y), area.width(), area.height()};
    for (const auto& child : view.subviews()) {
        if (child && mayShow(*child, inner, depth + 1)) return true;
    }
    return false;
}

void drawView(cairo_t* cr, const ui::View& view, int depth, bool isRoot) {
    if (depth > kMaxDepth || view.isHidden()) return;
    const double alpha = view.presentationAlpha();
    if (!(alpha > 0)) return;  // NaN included
    const ui::Rect rawFrame = view.presentationFrame();
    if (!draw::isFinite(rawFrame)) return;
    const ui::Rect frame = draw::sane(rawFrame);
    const ui::Rect bounds = boundsOf(frame);
    const ui::View::Layer& layer = view.layer();

    cairo_save(cr);
    // The root is drawn at the context's origin, with neither its frame position nor its transform
    // applied; renderPNG sizes its surface from the root's frame to match.
    if (!isRoot) {
        cairo_translate(cr, frame.x(), frame.y());
        if (!applyTransform(cr, view.presentationTransform(), bounds)) {
            cairo_restore(cr);
            return;
        }
    }
    const bool clipped = clips(view);
    // A clipping view wholly outside the current clip is skipped with everything under it.
    if (clipped && !inClip(cr, bounds)) {
        cairo_restore(cr);
        return;
    }
    // A live blur softens what is drawn beneath it before it draws itself.
    if (auto* blur = dynamic_cast<const ui::BlurView*>(&view)) blurBeneath(cr, bounds, blur->blurRadius(), alpha);
    const bool group = alpha < 1;
    // Fading a group rather than each drawing step fades the view and its subviews as one, so
    // overlaps inside it don't show through.
    if (group) cairo_push_group(cr);

    const double radius = finiteOr(layer.cornerRadius, 0);
    const bool hasPicture = [&] {
        auto* imageView = dynamic_cast<const ui::ImageView*>(&view);
        return imageView && imageView->image();
    }();
    // A shadow is cast only when something is there to cast it: a visible background or an image
    // view with a picture.
    if (layer.shadowOpacity > 0 && (draw::isVisible(view.backgroundColor()) || hasPicture)) {
        draw::shadow(cr, bounds, radius, layer.shadowColor, layer.shadowOpacity, layer.shadowOffset,
                     finiteOr(layer.shadowRadius, 0));
    }
    if (auto* bar = dynamic_cast<const ui::NavigationBar*>(&view)) {
        drawNavigationBar(cr, *bar, bounds);
    } else {
        draw::fillRect(cr, bounds, view.backgroundColor(), radius);
    }

    // This save limits the rounded clip to the content and subviews; the border below is stroked
    // after the restore, so it is not clipped.
    cairo_save(cr);
    if (clipped) {
        draw::roundedRect(cr, bounds, radius);
        cairo_clip(cr);
    }
    drawContent(cr, view, bounds);

    const ui::Point rawOrigin = view.presentationBoundsOrigin();
    // Subviews are drawn shifted by the clamped bounds origin, i.e. the scroll offset.
    const ui::Point origin{draw::clampCoordinate(rawOrigin.x), draw::clampCoordinate(rawOrigin.y)};
    cairo_save(cr);
    cairo_translate(cr, -origin.x, -origin.y);
    auto* table = dynamic_cast<const ui::TableView*>(&view);
    auto* scroll = dynamic_cast<const ui::ScrollView*>(&view);
    // What a scroll view shows of its content now: subviews wholly outside
    // it are not drawn, so a list of thousands of rows costs the rows in sight.
    ui::Rect visible;
    if (scroll) {
        double x1, y1, x2, y2;
        cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
        // Read after the -origin translation, so the clip is in the same content coordinates as
        // the subviews' frames that mayShow tests.
        visible = {x1, y1, std::max(0.0, x2 - x1), std::max(0.0, y2 - y1)};
    }
    // A copy: drawing reads presentation values only, but a view that changes
    // its subviews while being read must not pull the vector from under us.
    const auto subviews = view.subviews();
    // The keyboard lies over the layer of the window that holds its field,
    // under what is laid over that (alerts, sheets).
    const auto keyboardLayer = isRoot ? ui::Keyboard::ownerLayer(view) : nullptr;
    for (const auto& child : subviews) {
        if (!child) continue;
        if (scroll && !mayShow(*child, visible, depth + 1)) continue;
        drawView(cr, *child, depth + 1, false);
        // The band is drawn right after its owner layer, so later siblings cover it.
        if (child == keyboardLayer) drawKeyboardBand(cr, view);
        if (table && dynamic_cast<const ui::TableViewCell*>(child.get()) && !child->isHidden()) {
            const ui::Rect cellFrame = child->presentationFrame();
            // Each visible cell gets its separator after it is drawn, in the same content
            // coordinates.
            if (draw::isFinite(cellFrame)) drawSeparator(cr, *table, draw::sane(cellFrame));
        }
    }
    cairo_restore(cr);
    // Drawn after the -origin translation is undone, so the indicators stay fixed in the view's
    // bounds while the content moves, and still inside its clip.
    if (scroll) drawScrollIndicators(cr, *scroll, bounds, origin);
    cairo_restore(cr);

    const double border = finiteOr(layer.borderWidth, 0);
    if (border > 0 && draw::isVisible(layer.borderColor)) {
        // The stroke is inset by half its width so it falls inside the bounds, and the corner
        // radius shrinks by the same amount.
        draw::roundedRect(cr, draw::inset(bounds, border / 2, border / 2), std::max(0.0, radius - border / 2));
        cairo_set_line_width(cr, std::min(border, std::max(bounds.width(), bounds.height())));
        draw::setColor(cr, layer.borderColor);
        cairo_stroke(cr);
    }

    if (group) {
        cairo_pop_group_to_source(cr);
        // The group is painted once, at the view's alpha capped at 1.
        cairo_paint_with_alpha(cr, std::min(alpha, 1.0));
    }
    cairo_restore(cr);
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    // Cairo's PNG writer calls this for each chunk; every chunk is appended to the string given as
    // closure, and success is always reported.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool moving(const ui::View& view, int depth) {
    // Something is moving when a shown view animates, a spinner spins, or a marquee scrolls at a
    // positive rate; hidden or transparent subtrees never count.
    if (depth > kMaxDepth || view.isHidden() || !(view.presentationAlpha() > 0)) return false;
    if (view.isAnimating()) return true;
    if (auto* spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&view); spinner && spinner->isAnimating()) {
        return true;
    }
    if (auto* marquee = dynamic_cast<const ui::MarqueeLabel*>(&view);
        marquee && marquee->rate() > 0 && marquee->scrolls()) {
        return true;
    }
    for (const auto& child : view.subviews()) {
        if (child && moving(*child, depth + 1)) return true;
    }
    return false;
}

// The earliest moment at or after now when something under view moves.
foundation::TimePoint nextMotionOf(const ui::View& view, foundation::TimePoint now, int depth) {
    if (depth > kMaxDepth || view.isHidden() || !(view.presentationAlpha() > 0)) return foundation::distantFuture();
    // An animating view needs a redraw now.
    if (view.isAnimating()) return now;
    foundation::TimePoint next = foundation::distantFuture();
    if (auto* spinner = dynamic_cast<const ui::ActivityIndicatorView*>(&view); spinner && spinner->isAnimating()) {
        const double t = foundation::toSeconds(now.time_since_epoch());
        // The next whole step of the spinner's clock, e.g. t = 10.25 s gives floor 123, so the
        // next step is at 124/12 ≈ 10.333 s.
        const double step = (std::floor(t * kSpinnerSteps) + 1) / kSpinnerSteps;
        next = foundation::TimePoint(foundation::seconds(step));
    } else if (auto* marquee = dynamic_cast<const ui::MarqueeLabel*>(&view)) {
        next = marquee->nextMove(now);
    }
    for (const auto& child : view.subviews()) {
        // Once a redraw is due now, no child can make it sooner, so the walk stops.
        if (next <= now) break;
        if (child) next = std::min(next, nextMotionOf(*child, now, depth + 1));
    }
    return next;
}

}  // namespace

void Renderer::render(cairo_t* cr, const ui::View& root) {
    // A null context or one already in error is left alone.
    if (!cr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) return;
    // Pango is not thread-safe: one hold for the whole frame.
    auto pangoLock = ui::TextMetrics::lock();
    // The pictures this frame finds not yet decoded at their size are decoded after it.
    ImageCache::Frame frame;
    cairo_save(cr);
    // Save and restore keep any state drawing leaves behind out of the caller's context.
    drawView(cr, root, 0, true);
    cairo_restore(cr);
}

std::string Renderer::renderPNG(const ui::View& root, double scale) {
    // A bad scale falls back to 2, and then any scale is kept within 0.05 to 16.
    if (!std::isfinite(scale) || !(scale > 0)) scale = kDefaultScale;
    scale = std::clamp(scale, 0.05, 16.0);
    const ui::Rect frame = draw::sane(root.frame());
    // Points to pixels, rounded up, at least 1 and at most 8192, e.g. 320 by 480 at scale 2 gives
    // 640 by 960, and a zero width gives 1.
    const auto pixels = [&](double points) {
        return std::clamp(static_cast<int>(std::ceil(points * scale)), 1, kMaxPixelsPerSide);
    };
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels(frame.width()), pixels(frame.height()));
    std::string png;
    // If the surface can't be made, nothing is drawn and the result is empty.
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const auto draw = [&] {
            cairo_t* cr = cairo_create(surface);
            // Clears the surface to transparent, then goes back to normal over-drawing before
            // scaling points to pixels.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_scale(cr, scale, scale);
            render(cr, root);
            cairo_destroy(cr);
        };
        // A screenshot shows its pictures: it waits for the decodes of
        // those not yet decoded at their size, and is drawn again (more
        // than once only when it drew more pictures than wait at once).
        for (int round = 0;; ++round) {
            bool missed = false;
            {
                // A Frame of its own around each draw reports whether that draw missed any
                // picture.
                ImageCache::Frame frame;
                draw();
                missed = frame.missed();
            }
            if (!missed || round == kScreenshotRounds) break;
            ImageCache::waitForDecodes();
        }
        // Flushes pending drawing to the surface before its pixels are encoded.
        cairo_surface_flush(surface);
        // A failed encode returns an empty string rather than partial bytes.
        if (cairo_surface_write_to_png_stream(surface, appendBytes, &png) != CAIRO_STATUS_SUCCESS) png.clear();
    }
    cairo_surface_destroy(surface);
    return png;
}

bool Renderer::writePNG(const ui::View& root, const std::string& path, double scale) {
    // Fails on an empty render, a file that cannot be opened, a short write, or a failed close;
    // after a short write the file is still closed but may hold part of the PNG.
    const std::string png = renderPNG(root, scale);
    if (png.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose comes first, so the file is closed even when the write fell short.
    return std::fclose(f) == 0 && written;
}

// True when a redraw would look different soon; nextMotion says when.
bool Renderer::isMoving(const ui::View& root) { return moving(root, 0); }

foundation::TimePoint Renderer::nextMotion(const ui::View& root, foundation::TimePoint now) {
    // Returns now when something animates, the next spinner or marquee step otherwise, and
    // distantFuture when nothing under root moves.
    return nextMotionOf(root, now, 0);
}

}  // namespace display
