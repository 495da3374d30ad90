/*
 * Softens the pixels already drawn under a rect and paints them back over themselves. blurBeneath
 * maps the rect and the clip into the target's pixels with deviceBox and copies that box out. It
 * runs three rounds of horizontal then vertical boxPass over the copy, and paints the result
 * through a new image surface at the given alpha. Only ARGB32 and RGB24 image targets are touched;
 * both keep four bytes per pixel, which boxPass relies on.
 */
#include "display/BlurDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace display {

namespace {

// The rect's corners through the context's matrix, as a pixel box of the target.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// All four corners are transformed, not just two, because a rotated or flipped matrix can put any
// corner at an extreme. The box is floored and ceiled outward so partly covered pixels are
// included.
PixelBox deviceBox(cairo_t* cr, double ux0, double uy0, double ux1, double uy1) {
    double xs[4] = {ux0, ux1, ux0, ux1}, ys[4] = {uy0, uy0, uy1, uy1};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    // A non-finite corner, from an infinite clip extent or a degenerate matrix, gives the default
    // empty box, so the caller stops.
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) return {};
    // Clamping to plus or minus 2^20 before the int conversion keeps huge but finite values within
    // int range.
    constexpr double kLimit = 1 << 20;
    return {int(std::floor(std::clamp(minX, -kLimit, kLimit))), int(std::floor(std::clamp(minY, -kLimit, kLimit))),
            int(std::ceil(std::clamp(maxX, -kLimit, kLimit))), int(std::ceil(std::clamp(maxY, -kLimit, kLimit)))};
}

// One pass of a box filter of half-width r along rows (or columns) of
// 4-byte pixels, the edges repeated.
void boxPass(std::vector<std::uint8_t>& px, int w, int h, int r, bool alongRows) {
    // For rows, neighbours are 4 bytes apart. For columns, a line is one column and neighbours are
    // a whole row (4*w bytes) apart.
    const int lines = alongRows ? h : w;
    const int length = alongRows ? w : h;
    const int step = alongRows ? 4 : 4 * w;
    // Each line is copied out first, so the running sum reads the unblurred values while results
    // overwrite px in place.
    std::vector<std::uint8_t> line(std::size_t(length) * 4);
    const int window = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        std::uint8_t* start = px.data() + (alongRows ? std::size_t(l) * w * 4 : std::size_t(l) * 4);
        for (int i = 0; i < length; ++i) std::memcpy(&line[std::size_t(i) * 4], start + std::size_t(i) * step, 4);
        for (int c = 0; c < 4; ++c) {
            // Indices past either end clamp to the first or last pixel, so the edges repeat
            // instead of fading toward zero.
            auto at = [&](int i) { return int(line[std::size_t(std::clamp(i, 0, length - 1)) * 4 + c]); };
            int sum = 0;
            for (int i = -r; i <= r; ++i) sum += at(i);
            for (int i = 0; i < length; ++i) {
                // Adding window/2 rounds the mean to nearest: sum 13 with window 5 gives (13+2)/5
                // = 3 for 2.6.
                start[std::size_t(i) * step + c] = std::uint8_t((sum + window / 2) / window);
                // Slides the window by one pixel, adding the pixel that enters and dropping the
                // one that leaves, so a line costs the same whatever r is.
                sum += at(i + r + 1) - at(i - r);
            }
        }
    }
}

}  // namespace

void blurBeneath(cairo_t* cr, const ui::Rect& bounds, double radius, double alpha) {
    // Written as !(x > 0) so NaN is rejected as well.
    if (!(radius > 0) || !(alpha > 0) || !std::isfinite(radius)) return;
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return;

    // Under the view and within the clip, in the target's pixels.
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    const PixelBox view = deviceBox(cr, bounds.x(), bounds.y(), bounds.maxX(), bounds.maxY());
    const PixelBox clip = deviceBox(cr, cx0, cy0, cx1, cy1);
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    // The box is the overlap of view, clip and the surface's own pixels. The device offset is
    // added to device coordinates to reach surface pixels, so the surface spans -offset to
    // size-offset.
    PixelBox box{std::max({view.x0, clip.x0, int(-ox)}), std::max({view.y0, clip.y0, int(-oy)}),
                 std::min({view.x1, clip.x1, width - int(ox)}), std::min({view.y1, clip.y1, height - int(oy)})};
    if (box.empty()) return;

    double scaleX = 1, scaleY = 0;
    // Measures one user unit along x in device pixels; hypot keeps a rotation from shrinking it.
    cairo_user_to_device_distance(cr, &scaleX, &scaleY);
    const double pixelsPerPoint = std::hypot(scaleX, scaleY);
    // Three box passes come close to a Gaussian of about the radius.
    const int r = std::clamp(int(std::lround(radius * pixelsPerPoint / 2)), 1, 64);

    // Flushing makes pending drawing land in the data before it is read.
    cairo_surface_flush(target);
    const int w = box.x1 - box.x0, h = box.y1 - box.y0;
    const int stride = cairo_image_surface_get_stride(target);
    const unsigned char* data = cairo_image_surface_get_data(target);
    if (!data) return;
    // A tight copy, w*h pixels with no stride padding, which is the layout boxPass expects.
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        std::memcpy(&px[std::size_t(y) * w * 4],
                    data + std::size_t(y + box.y0 + int(oy)) * stride + std::size_t(box.x0 + int(ox)) * 4,
                    std::size_t(w) * 4);
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(px, w, h, r, true);
        boxPass(px, w, h, r, false);
    }

    cairo_surface_t* soft = cairo_image_surface_create(format, w, h);
    if (cairo_surface_status(soft) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(soft);
        return;
    }
    // The new surface is flushed before its data is written and marked dirty after, so cairo sees
    // the new pixels.
    cairo_surface_flush(soft);
    unsigned char* out = cairo_image_surface_get_data(soft);
    const int outStride = cairo_image_surface_get_stride(soft);
    for (int y = 0; y < h; ++y) std::memcpy(out + std::size_t(y) * outStride, &px[std::size_t(y) * w * 4], std::size_t(w) * 4);
    cairo_surface_mark_dirty(soft);

    cairo_save(cr);
    // The identity matrix lets the device-pixel box be used directly. The clip limits painting to
    // that box.
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, box.x0, box.y0, w, h);
    cairo_clip(cr);
    cairo_set_source_surface(cr, soft, box.x0, box.y0);
    cairo_paint_with_alpha(cr, std::min(alpha, 1.0));
    cairo_restore(cr);
    cairo_surface_destroy(soft);
}

}  // namespace display
