#include "display/MapDrawing.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "display/CityMapDrawing.h"
#include "display/Drawing.h"
#include "display/TripMapIcons.h"
#include "mapkit/MBColor.h"
#include "ui/TextMetrics.h"

namespace display {

namespace {

using draw::finiteOr;

constexpr double kPi = std::numbers::pi;
// The callout's text is laid out within this width, as the map view measured it.
constexpr double kCalloutTextWidth = mapkit::MBMapView::kCalloutMaxTextWidth;
constexpr double kCalloutCorner = 6;
constexpr double kPointerHalfWidth = 7;

const ui::Color kStationBlue = ui::Color::rgb255(30, 120, 230);
const ui::Color kBusGreen = ui::Color::rgb255(40, 165, 80);
const ui::Color kRiderBlue = ui::Color::rgb255(0, 122, 255);
const ui::Color kStartGreen = ui::Color::rgb255(35, 170, 75);
const ui::Color kEndRed = ui::Color::rgb255(230, 60, 50);

ui::Color colorWord(std::uint32_t word) { return mapkit::colorFromABGR(word); }

// A marker's icon and its label look the same at every frame, wherever the
// map puts them: each is drawn once into a bitmap at the screen's scale and
// then only copied, at whole device pixels. Bitmaps are kept by what they
// show, a bounded number of them (a frame shows only what is near sight).
// A bitmap holds all that the drawing puts down, however far out of its box
// it reaches: its size is measured from the drawing itself.
using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
constexpr std::size_t kMaxSpriteBytes = std::size_t(64) << 20;
constexpr int kMaxSpritePixels = 1024;
// Clear pixels round what the drawing was measured to cover.
constexpr int kSpriteRim = 2;

struct Sprite {
    SurfacePtr surface{nullptr, &cairo_surface_destroy};  // none: the drawing puts nothing down
    int left = 0, top = 0;  // the bitmap's corner from the box's, in device pixels
    bool direct = false;    // too large for a bitmap, or past what was measured: drawn each time
};

struct Sprites {
    std::unordered_map<std::string, Sprite> byKey;
    std::size_t bytes = 0;
};

Sprites& sprites() {
    static Sprites cache;
    return cache;
}

bool inkOnEdge(cairo_surface_t* surface) {
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const auto alpha = [&](int x, int y) {
        return *reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride + std::ptrdiff_t(x) * 4) >> 24;
    };
    for (int x = 0; x < w; ++x) {
        if (alpha(x, 0) || alpha(x, h - 1)) return true;
    }
    for (int y = 0; y < h; ++y) {
        if (alpha(0, y) || alpha(w - 1, y)) return true;
    }
    return false;
}

// Draws `paint` for a box of `size` at the origin into a bitmap at `scale`
// that holds all of it: first on a recording, which tells where it puts ink,
// then into a bitmap of that much with a clear rim. A drawing that reaches
// the rim anyway, or is too large, is left to be drawn directly.
template <class Paint>
Sprite makeSprite(double scale, ui::Size size, Paint& paint) {
    Sprite out;
    // Drawn through the same transformation as on the screen, so that curves
    // are cut into as many pieces as there.
    SurfacePtr recording(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr), &cairo_surface_destroy);
    cairo_t* rc = cairo_create(recording.get());
    cairo_scale(rc, scale, scale);
    paint(rc, ui::Rect{0, 0, size.width, size.height});
    cairo_destroy(rc);
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(recording.get(), &x, &y, &w, &h);
    if (!(w > 0) || !(h > 0)) return out;
    const double left = std::floor(x) - kSpriteRim, top = std::floor(y) - kSpriteRim;
    const double pw = std::ceil(x + w) + kSpriteRim - left, ph = std::ceil(y + h) + kSpriteRim - top;
    if (!(std::abs(left) < kMaxSpritePixels) || !(std::abs(top) < kMaxSpritePixels) || !(pw <= kMaxSpritePixels) ||
        !(ph <= kMaxSpritePixels)) {
        out.direct = true;
        return out;
    }
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(pw), int(ph)), &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        out.direct = true;
        return out;
    }
    cairo_t* sc = cairo_create(surface.get());
    // The box's corner on the bitmap's pixel (-left, -top).
    cairo_translate(sc, -left, -top);
    cairo_scale(sc, scale, scale);
    paint(sc, ui::Rect{0, 0, size.width, size.height});
    cairo_destroy(sc);
    cairo_surface_flush(surface.get());
    // Copied at the screen's scale.
    cairo_surface_set_device_scale(surface.get(), scale, scale);
    if (inkOnEdge(surface.get())) {
        out.direct = true;
        return out;
    }
    out.surface = std::move(surface);
    out.left = int(left);
    out.top = int(top);
    return out;
}

// Paints `box` (view points) as `paint` draws it into a box of its size at
// the origin. Returns false when the drawing cannot be copied as a bitmap
// (the map is turned or scaled on screen, or the drawing is too large):
// draw it directly.
template <class Paint>
bool paintSprite(cairo_t* cr, std::string key, const ui::Rect& box, Paint&& paint) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx != m.yy || !(m.xx > 0) || m.xx > 16) return false;
    const double scale = m.xx;
    if (!(box.width() > 0) || !(box.height() > 0) || box.width() * scale > kMaxSpritePixels ||
        box.height() * scale > kMaxSpritePixels) {
        return false;
    }
    key.push_back('\x1f');
    for (const double part : {box.width(), box.height(), scale}) key.append(std::to_string(part)).push_back('/');
    auto& cache = sprites();
    auto found = cache.byKey.find(key);
    if (found == cache.byKey.end()) {
        Sprite sprite = makeSprite(scale, box.size, paint);
        std::size_t bytes = key.size() + sizeof(Sprite);
        if (sprite.surface) {
            bytes += std::size_t(cairo_image_surface_get_stride(sprite.surface.get())) *
                     std::size_t(cairo_image_surface_get_height(sprite.surface.get()));
        }
        if (cache.bytes + bytes > kMaxSpriteBytes) {
            cache.byKey.clear();
            cache.bytes = 0;
        }
        found = cache.byKey.emplace(std::move(key), std::move(sprite)).first;
        cache.bytes += bytes;
    }
    const Sprite& sprite = found->second;
    if (sprite.direct) return false;
    if (!sprite.surface) return true;
    // The box's corner on a whole device pixel, so the bitmap is copied, not resampled.
    const double x = (std::round(m.x0 + box.x() * scale) + sprite.left - m.x0) / scale;
    const double y = (std::round(m.y0 + box.y() * scale) + sprite.top - m.y0) / scale;
    cairo_save(cr);
    cairo_set_source_surface(cr, sprite.surface.get(), x, y);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, cairo_image_surface_get_width(sprite.surface.get()) / scale,
                    cairo_image_surface_get_height(sprite.surface.get()) / scale);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

// Stroking costs cairo about the ink it puts down, and far more when many
// edges of one path cross the same rows of pixels: it walks and orders them
// all on every row. A plan whose legs lie over one another thousands of
// times would cost seconds a frame as one path. So a line is stroked in
// batches of bounded ink, and a frame strokes a bounded ink of lines in all:
// 64 times the view's width and height over at a line 6 points wide, many
// times what a route or a plan shows, which only lines laid over and over
// one place reach. What lies beyond that is not drawn.
struct LineInk {
    double left = 0;   // what the frame may still stroke, in square points
    double batch = 0;  // the most one stroke takes
    std::vector<LineSegment>* drawn = nullptr;  // the segments stroked, for the names to keep clear of
};

LineInk frameInk(const ui::Rect& view, std::vector<LineSegment>& drawn) {
    const double frame = 64 * std::max(view.width() + view.height(), 400.0) * 8;
    return {frame, frame / 4, &drawn};
}

// Strokes one line's path, batch by batch.
class LineStroker {
public:
    LineStroker(cairo_t* cr, const mapkit::MBPolylineOverlay& line, double width, LineInk& ink)
        : cr_(cr), style_(line.strokeStyle()), color_(colorWord(line.color())), width_(width), ink_(ink) {
        cairo_new_path(cr_);
    }
    ~LineStroker() { stroke(); }
    LineStroker(const LineStroker&) = delete;
    LineStroker& operator=(const LineStroker&) = delete;

    // Traces a piece's path of view points, cut to area (far points would
    // overflow cairo's coordinates): closed joins the last point to the
    // first. False once the frame's ink is spent.
    bool trace(std::vector<ui::Point>& points, bool isClosed, const ui::Rect& area);

private:
    void stroke();

    cairo_t* cr_;
    int style_;
    ui::Color color_;
    double width_;
    LineInk& ink_;
    double batchInk_ = 0;
    double dashOffset_ = 0;  // where the dashes stand at the first stretch of the batch
};

bool LineStroker::trace(std::vector<ui::Point>& points, bool isClosed, const ui::Rect& area) {
    std::erase_if(points, [](const ui::Point& v) { return !std::isfinite(v.x) || !std::isfinite(v.y); });
    if (points.size() < 2) return true;
    const bool closed = isClosed && points.size() >= 3;
    if (closed) points.push_back(points.front());
    const double thick = width_ + 2;  // with the casing, or the edges' shading
    bool open = false, cut = false;
    ui::Point last;
    double along = 0;  // how far the stretch under way runs, for its dashes
    for (std::size_t i = 1; i < points.size(); ++i) {
        ui::Point a = points[i - 1], b = points[i];
        if (!clipSegmentTo(a, b, area)) {
            open = false;
            cut = true;
            continue;
        }
        if (a != points[i - 1] || b != points[i]) cut = true;
        const double ink = (std::abs(b.x - a.x) + std::abs(b.y - a.y) + thick) * thick;
        if (!(ink <= ink_.left)) return false;
        ink_.left -= ink;
        const bool goesOn = open && a == last;
        if (batchInk_ > 0 && batchInk_ + ink > ink_.batch) {
            // The stretch under way goes on in the next batch, its dashes where they were.
            stroke();
            if (goesOn) {
                cut = true;
                if (style_ == 1) dashOffset_ = along;
            }
            cairo_move_to(cr_, a.x, a.y);
        } else if (!goesOn) {
            // A stretch carried over from the last batch was stroked with its own dashes.
            if (dashOffset_ != 0) stroke();
            cairo_move_to(cr_, a.x, a.y);
        }
        if (!goesOn) along = 0;
        if (closed && !cut && i + 1 == points.size()) {
            cairo_close_path(cr_);  // a whole ring: joined at its start too
        } else {
            cairo_line_to(cr_, b.x, b.y);
        }
        along += std::hypot(b.x - a.x, b.y - a.y);
        batchInk_ += ink;
        if (ink_.drawn) ink_.drawn->push_back({points[i - 1], points[i], width_ / 2 + 1});
        open = b == points[i];
        last = b;
    }
    return true;
}

void LineStroker::stroke() {
    if (batchInk_ > 0) {
        switch (style_) {
            case 1: {
                const double dashes[] = {std::max(4.0, width_ * 3), std::max(3.0, width_ * 2)};
                cairo_set_dash(cr_, dashes, 2, dashOffset_);
                cairo_set_line_width(cr_, width_);
                draw::setColor(cr_, color_);
                cairo_stroke(cr_);
                break;
            }
            case 6:
                cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
                cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
                cairo_set_line_width(cr_, width_ + 2);
                draw::setColor(cr_, ui::Color::white());
                cairo_stroke_preserve(cr_);
                cairo_set_line_width(cr_, width_);
                draw::setColor(cr_, color_);
                cairo_stroke(cr_);
                break;
            default:
                cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
                cairo_set_line_width(cr_, width_);
                draw::setColor(cr_, color_);
                cairo_stroke(cr_);
                break;
        }
    }
    cairo_new_path(cr_);
    batchInk_ = 0;
    dashOffset_ = 0;
}

// The line with no more points than its zoom level tells apart. Only pieces
// near the view are traced, and only what of them lies near it. False once
// the frame's ink is spent.
bool drawPolyline(cairo_t* cr, const mapkit::MBMapView& map, const mapkit::MBPolylineOverlay& line, LineInk& ink) {
    const double width = std::clamp(finiteOr(line.width(), 0), 0.0, 200.0);
    if (width <= 0) return true;
    const ui::Rect b = draw::sane(map.bounds());
    const ui::Rect area = draw::inset(ui::Rect{0, 0, b.width(), b.height()}, -(width + 4), -(width + 4));
    const int level = int(std::ceil(map.zoomLevel()));
    const auto& shape = line.shapeFor(level, mapkit::MBMapView::kUnitsPerPointAtZoom10 *
                                                 std::exp2(mapkit::MBMapView::kDefaultZoomLevel - level));
    const mapkit::MBMapBounds near = map.worldNearView(mapkit::MBMapView::kNearSight);
    const auto project = map.projection();
    cairo_save(cr);
    bool more = true;
    {
        LineStroker stroker(cr, line, width, ink);
        std::vector<ui::Point> points;
        for (const auto& piece : shape.pieces) {
            if (!piece.bounds.overlaps(near)) continue;
            points.clear();
            for (std::size_t i = piece.begin; i < piece.end; ++i) points.push_back(project(shape.points[i]));
            if (!stroker.trace(points, line.isClosed(), area)) {
                more = false;
                break;
            }
        }
    }
    cairo_restore(cr);
    return more;
}

void circle(cairo_t* cr, double cx, double cy, double r, const ui::Color& fill) {
    if (!(r > 0)) return;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    draw::setColor(cr, fill);
    cairo_fill(cr);
}

void triangle(cairo_t* cr, ui::Point a, ui::Point b, ui::Point c, const ui::Color& fill) {
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    cairo_line_to(cr, c.x, c.y);
    cairo_close_path(cr);
    draw::setColor(cr, fill);
    cairo_fill(cr);
}

// A pin: a round head with a point at the bottom middle, and a word in it.
void pin(cairo_t* cr, const ui::Rect& r, const ui::Color& color, const char* word) {
    const double radius = std::min(r.width(), r.height()) / 2;
    const double cx = r.midX(), cy = r.y() + radius;
    const double spread = radius * 0.7;
    triangle(cr, {cx - spread, cy + spread}, {cx, r.maxY()}, {cx + spread, cy + spread}, color);
    circle(cr, cx, cy, radius, color);
    draw::TextStyle style;
    style.font = ui::Font::boldSystem(radius * 1.1);
    style.color = ui::Color::white();
    style.alignment = ui::TextAlignment::Center;
    style.lineBreak = ui::LineBreak::Clip;
    draw::text(cr, word, style, {cx - radius, cy - radius, 2 * radius, 2 * radius});
}

void station(cairo_t* cr, const ui::Rect& r) {
    const double radius = std::min(r.width(), r.height()) / 2 - 0.5;
    const double cx = r.midX(), cy = r.y() + radius + 0.5;
    triangle(cr, {cx - radius * 0.5, cy + radius * 0.8}, {cx, r.maxY()}, {cx + radius * 0.5, cy + radius * 0.8},
             kStationBlue);
    circle(cr, cx, cy, radius, ui::Color::white());
    circle(cr, cx, cy, radius - 1.5, kStationBlue);
    circle(cr, cx, cy, radius * 0.35, ui::Color::white());
}

void bus(cairo_t* cr, const ui::Rect& r) {
    const double bodyHeight = r.height() * 0.8;
    const ui::Rect body{r.x() + 1, r.y() + 1, r.width() - 2, bodyHeight - 2};
    triangle(cr, {r.midX() - 4, body.maxY() - 1}, {r.midX(), r.maxY()}, {r.midX() + 4, body.maxY() - 1}, kBusGreen);
    draw::fillRect(cr, body, kBusGreen, 4);
    // The windscreen and the wheels.
    draw::fillRect(cr, {body.x() + 3, body.y() + 3, body.width() - 6, body.height() * 0.4}, ui::Color::white(), 2);
    circle(cr, body.x() + body.width() * 0.25, body.maxY() - 3.5, 2.2, ui::Color::white(0.15));
    circle(cr, body.x() + body.width() * 0.75, body.maxY() - 3.5, 2.2, ui::Color::white(0.15));
}

void rider(cairo_t* cr, const ui::Rect& r) {
    const double radius = std::min(r.width(), r.height()) / 2;
    circle(cr, r.midX(), r.midY(), radius, kRiderBlue.withAlpha(0.25));
    circle(cr, r.midX(), r.midY(), radius * 0.55, ui::Color::white());
    circle(cr, r.midX(), r.midY(), radius * 0.4, kRiderBlue);
}

// A round button with an arrow pointing right.
void disclosure(cairo_t* cr, const ui::Rect& r) {
    const double radius = std::min(r.width(), r.height()) / 2;
    const double cx = r.midX(), cy = r.midY();
    circle(cr, cx, cy, radius, kStationBlue);
    const double a = radius * 0.38;
    cairo_move_to(cr, cx - a * 0.6, cy - a);
    cairo_line_to(cr, cx + a * 0.6, cy);
    cairo_line_to(cr, cx - a * 0.6, cy + a);
    cairo_set_line_width(cr, std::max(1.0, radius * 0.22));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    draw::setColor(cr, ui::Color::white());
    cairo_stroke(cr);
}

// The label at a marker's icon, in the box the map laid it out in, with a
// light halo so it reads on any ground.
void drawIconText(cairo_t* cr, const mapkit::MBAnnotation& a, const ui::Rect& box) {
    const ui::Font font = ui::Font::system(a.iconTextPointSize());
    auto* layout = static_cast<PangoLayout*>(
        ui::TextMetrics::createLayout(cr, a.iconText(), font, 0, ui::LineBreak::Clip, ui::TextAlignment::Left));
    if (!layout) return;
    cairo_save(cr);
    cairo_move_to(cr, draw::clampCoordinate(box.x()), draw::clampCoordinate(box.y()));
    pango_cairo_layout_path(cr, layout);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 2.5);
    draw::setColor(cr, ui::Color::white(1, 0.85));
    cairo_stroke(cr);
    cairo_move_to(cr, draw::clampCoordinate(box.x()), draw::clampCoordinate(box.y()));
    draw::setColor(cr, colorWord(a.iconTextColor()));
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

void iconText(cairo_t* cr, const mapkit::MBAnnotation& a, const ui::Rect& box) {
    std::string key(1, 't');
    key.append(std::to_string(a.iconTextPointSize())).append(1, '/');
    key.append(std::to_string(a.iconTextColor())).append(1, '/').append(a.iconText());
    if (paintSprite(cr, std::move(key), box, [&](cairo_t* sc, const ui::Rect& at) { drawIconText(sc, a, at); })) {
        return;
    }
    drawIconText(cr, a, box);
}

void drawCallout(cairo_t* cr, const mapkit::MBAnnotation& a, const mapkit::MBCalloutLayout& layout) {
    const mapkit::MBCalloutStyle& style = a.calloutStyle();
    const ui::Rect box = draw::sane(layout.box);
    if (box.isEmpty() || !std::isfinite(layout.tip.x) || !std::isfinite(layout.tip.y)) return;
    cairo_save(cr);
    // The bubble and its pointer as one outline, so the border runs round both.
    const double r = std::min({kCalloutCorner, box.width() / 2, box.height() / 2});
    const double half = std::min(kPointerHalfWidth, std::max(0.0, box.width() / 2 - r));
    const double baseX = std::max(box.x() + r + half, std::min(layout.tip.x, box.maxX() - r - half));
    cairo_new_path(cr);
    cairo_arc(cr, box.x() + r, box.y() + r, r, kPi, 1.5 * kPi);
    cairo_arc(cr, box.maxX() - r, box.y() + r, r, 1.5 * kPi, 2 * kPi);
    cairo_arc(cr, box.maxX() - r, box.maxY() - r, r, 0, 0.5 * kPi);
    cairo_line_to(cr, baseX + half, box.maxY());
    cairo_line_to(cr, draw::clampCoordinate(layout.tip.x), draw::clampCoordinate(layout.tip.y));
    cairo_line_to(cr, baseX - half, box.maxY());
    cairo_arc(cr, box.x() + r, box.maxY() - r, r, 0.5 * kPi, kPi);
    cairo_close_path(cr);
    draw::setColor(cr, colorWord(static_cast<std::uint32_t>(style.fillColor)));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    draw::setColor(cr, colorWord(static_cast<std::uint32_t>(style.borderColor)));
    cairo_stroke(cr);

    for (const auto& [button, icon] : {std::pair{layout.leftButton, style.leftButtonIconId},
                                       std::pair{layout.rightButton, style.rightButtonIconId}}) {
        if (icon == 0 || draw::sane(button).isEmpty()) continue;
        const double side = std::min({button.width(), button.height(), 24.0}) - 4;
        const ui::Rect square{button.midX() - side / 2, button.midY() - side / 2, side, side};
        if (!drawTripButtonIcon(cr, icon, square)) drawMapIcon(cr, icon, square);
    }

    draw::TextStyle text;
    text.lineBreak = ui::LineBreak::TruncateTail;
    text.font = ui::Font::boldSystem(std::clamp<double>(style.titleSize, 6, 40));
    text.color = colorWord(static_cast<std::uint32_t>(style.titleColor));
    const auto& title = layout.titleRect;
    draw::text(cr, a.title(), text, {title.x(), title.y(), kCalloutTextWidth, title.height()});
    text.font = ui::Font::system(std::clamp<double>(style.subTitleSize, 6, 40));
    text.color = colorWord(static_cast<std::uint32_t>(style.subTitleColor));
    const auto& sub = layout.subTitleRect;
    draw::text(cr, a.subTitle(), text, {sub.x(), sub.y(), kCalloutTextWidth, sub.height()});
    cairo_restore(cr);
}

void appendRect(std::string& key, const ui::Rect& r, ui::Point origin) {
    for (const double part : {r.x() - origin.x, r.y() - origin.y, r.width(), r.height()}) {
        key.append(std::to_string(part)).push_back(',');
    }
}

// A callout looks the same wherever it is: the bubble with its pointer, its
// buttons and its texts are copied from one bitmap.
void callout(cairo_t* cr, const mapkit::MBAnnotation& a, const mapkit::MBCalloutLayout& layout) {
    const ui::Rect box = draw::sane(layout.box);
    if (box.isEmpty() || !std::isfinite(layout.tip.x) || !std::isfinite(layout.tip.y)) return;
    const double x0 = std::min(box.x(), layout.tip.x), y0 = std::min(box.y(), layout.tip.y);
    const ui::Rect area{x0, y0, std::max(box.maxX(), layout.tip.x) - x0, std::max(box.maxY(), layout.tip.y) - y0};
    const ui::Point origin{area.x(), area.y()};
    const mapkit::MBCalloutStyle& style = a.calloutStyle();
    std::string key(1, 'c');
    for (const auto word : {style.fillColor, style.borderColor, style.titleColor, style.subTitleColor, style.titleSize,
                            style.subTitleSize, style.leftButtonIconId, style.rightButtonIconId}) {
        key.append(std::to_string(word)).push_back(',');
    }
    for (const auto& r : {box, ui::Rect{layout.tip.x, layout.tip.y, 0, 0}, layout.leftButton, layout.rightButton,
                          layout.titleRect, layout.subTitleRect}) {
        appendRect(key, r, origin);
    }
    key.append(std::to_string(a.title().size())).push_back('/');
    key.append(a.title()).append(a.subTitle());
    const auto draw = [&](cairo_t* sc, const ui::Rect& at) {
        cairo_translate(sc, at.x() - area.x(), at.y() - area.y());
        drawCallout(sc, a, layout);
    };
    if (!paintSprite(cr, std::move(key), area, draw)) drawCallout(cr, a, layout);
}

}  // namespace

void drawMapIcon(cairo_t* cr, int iconId, const ui::Rect& raw) {
    const ui::Rect r = draw::sane(raw);
    if (r.isEmpty()) return;
    cairo_save(cr);
    cairo_new_path(cr);
    switch (iconId) {
        case mapkit::MBIcon::kStation:
            station(cr, r);
            break;
        case mapkit::MBIcon::kBus:
            bus(cr, r);
            break;
        case mapkit::MBIcon::kRiderPosition:
            rider(cr, r);
            break;
        case mapkit::MBIcon::kStart:
            pin(cr, r, kStartGreen, "起");
            break;
        case mapkit::MBIcon::kEnd:
            pin(cr, r, kEndRed, "终");
            break;
        case mapkit::MBIcon::kDisclosure:
            disclosure(cr, r);
            break;
        default: {
            const double radius = std::min(r.width(), r.height()) / 2;
            circle(cr, r.midX(), r.midY(), radius, ui::Color::white());
            circle(cr, r.midX(), r.midY(), radius - 2, ui::Color::gray());
            break;
        }
    }
    cairo_restore(cr);
}

void drawMarkerIcon(cairo_t* cr, int iconId, const ui::Rect& box) {
    const auto draw = [iconId](cairo_t* c, const ui::Rect& at) {
        if (!drawTripMarkerIcon(c, iconId, at)) drawMapIcon(c, iconId, at);
    };
    std::string key(1, 'i');
    key.append(std::to_string(iconId));
    if (!paintSprite(cr, std::move(key), box, draw)) draw(cr, box);
}

void drawMapContent(cairo_t* cr, const mapkit::MBMapView& map) {
    const auto city = mapkit::MBCityMap::current();
    drawCityMap(cr, map, *city);
    // Lines out of sight are not drawn at all.
    std::vector<LineSegment> drawnLines;
    LineInk ink = frameInk(draw::sane(map.bounds()), drawnLines);
    for (const auto* line : map.overlaysInSight()) {
        if (!drawPolyline(cr, map, *line, ink)) break;
    }
    // The markers near sight as the map laid them out, bottom first.
    const auto& markers = map.markersInSight();
    const ui::Rect b = draw::sane(map.bounds());
    const double margin = mapkit::MBMapView::kNearSight;
    const ui::Rect near = draw::inset(ui::Rect{0, 0, b.width(), b.height()}, -margin, -margin);
    // The labels the map keeps, each drawn right above its own icon; the
    // city's names keep clear of them, of the icons and of the callouts.
    std::vector<ui::Rect> taken;
    for (const auto& m : markers) {
        taken.push_back(m.icon);
        if (m.callout) taken.push_back(m.callout->box);
    }
    for (const auto& m : markers) {
        if (m.label) taken.push_back(*m.label);
    }
    drawCityMapNames(cr, map, *city, std::move(taken), drawnLines);
    for (const auto& m : markers) {
        if (!draw::isFinite(m.icon) || !m.icon.intersects(near)) continue;
        drawMarkerIcon(cr, m.marker->iconId(), m.icon);
        if (m.label && draw::isFinite(*m.label) && m.label->intersects(near)) iconText(cr, *m.marker, *m.label);
    }
    // Callouts lie above every icon, as they do for taps.
    for (const auto& m : markers) {
        if (m.callout && draw::isFinite(m.callout->box) && draw::sane(m.callout->box).intersects(near)) {
            callout(cr, *m.marker, *m.callout);
        }
    }
}

}  // namespace display
