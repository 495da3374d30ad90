/*
 * Keeps a map marker's looks and tells the maps holding it about each change. Setters store the
 * new value, drop cached measures when a text, style or label changes, and then call changed,
 * which notifies each map through the Place kept here and flags the whole content as changed. Text
 * sizes and the reach bound are computed lazily into mutable caches, so const readers fill them on
 * first use; reachBound measures no text.
 */
#include "mapkit/MBAnnotation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "mapkit/MBMapView.h"
#include "ui/Font.h"
#include "ui/TextMetrics.h"

namespace mapkit {

namespace {

constexpr std::size_t kMaxIconTextBytes = 4096;

// Callout font sizes from the style are clamped to 6–40 points, both for measuring and for
// reachBound.
double fontSize(std::int32_t size) { return std::clamp<double>(size, 6, 40); }

ui::Size measureLine(const std::string& text, const ui::Font& font) {
    if (text.empty()) return {};
    // Empty text is 0 x 0 without measuring; other text is limited to the callout's text width and
    // truncated at the tail.
    return ui::TextMetrics::measure(text, font, {MBMapView::kCalloutMaxTextWidth, 0}, ui::LineBreak::TruncateTail);
}

// Lines a text may take: one per paragraph.
double linesOf(const std::string& text) {
    // Counts each '\n' and '\r', so a CRLF counts as two lines, which only enlarges the bound.
    return 1.0 + double(std::count_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }));
}

}  // namespace

ui::Size mbIconSize(int iconId) {
    switch (iconId) {
    case MBIcon::kStation: return {20, 24};
    case MBIcon::kBus: return {28, 32};
    case MBIcon::kRiderPosition: return {20, 20};
    case MBIcon::kStart:
    case MBIcon::kEnd: return {28, 36};
    default: return {24, 24};
    }
}

MBAnnotation::MBAnnotation(int zLevel, MapPoint pos, int iconId, ui::Point pivot)
    : zLevel_(zLevel), position_(pos), iconId_(iconId), pivot_(pivot) {
    // Room for the map it will be added to, taken where it is made.
    maps_.reserve(1);
}

void MBAnnotation::exchangeLooks(MBAnnotation& other) {
    // A self-exchange would swap fields with themselves and send change notices for nothing.
    if (&other == this) return;
    using std::swap;
    swap(titleSize_, other.titleSize_);
    swap(subTitleSize_, other.subTitleSize_);
    swap(labelSize_, other.labelSize_);
    swap(reach_, other.reach_);
    swap(zLevel_, other.zLevel_);
    swap(position_, other.position_);
    swap(iconId_, other.iconId_);
    swap(pivot_, other.pivot_);
    swap(title_, other.title_);
    swap(subTitle_, other.subTitle_);
    swap(calloutShown_, other.calloutShown_);
    swap(calloutRaise_, other.calloutRaise_);
    swap(calloutStyle_, other.calloutStyle_);
    swap(tag_, other.tag_);
    swap(iconText_, other.iconText_);
    swap(iconTextColor_, other.iconTextColor_);
    swap(iconTextAnchor_, other.iconTextAnchor_);
    swap(iconTextSize_, other.iconTextSize_);
    // maps_ is not swapped, so each object keeps its map places. This one is always notified as
    // moved, the other only if some map holds it.
    changed(true);
    if (!other.maps_.empty()) other.changed(true);
}

void MBAnnotation::changed(bool moved) {
    // Each map gets its own Place, so it can find the marker's slot and cell directly; moved tells
    // it the position may have changed.
    for (std::size_t i = 0; i < maps_.size(); ++i) maps_[i].map->markerChanged(*this, maps_[i], moved);
    MBMapView::noteContentChanged();
}

void MBAnnotation::forgetMeasures() {
    titleSize_.reset();
    subTitleSize_.reset();
    labelSize_.reset();
    reach_.reset();
}

void MBAnnotation::setPosition(MapPoint pos) {
    // Measures are relative to the map point, so a move does not forget them.
    position_ = pos;
    changed(true);
}

void MBAnnotation::setTitle(std::string title) {
    title_ = std::move(title);
    forgetMeasures();
    changed(false);
}

void MBAnnotation::setSubTitle(std::string subTitle) {
    subTitle_ = std::move(subTitle);
    forgetMeasures();
    changed(false);
}

void MBAnnotation::showCallout(bool shown) {
    static std::uint64_t raises = 0;  // main thread only
    calloutShown_ = shown;
    // raises is shared by all markers: show A (1), then B (2), and B stands above A; showing A
    // again gives it 3. Hiding keeps the old value.
    if (shown) calloutRaise_ = ++raises;
    changed(false);
}

void MBAnnotation::setCalloutStyle(const MBCalloutStyle& style) {
    calloutStyle_ = style;
    forgetMeasures();
    changed(false);
}

void MBAnnotation::setIconText(std::string text, std::uint32_t color, ui::Point anchor) {
    iconText_ = std::move(text);
    iconTextColor_ = color;
    iconTextAnchor_ = anchor;
    forgetMeasures();
    changed(false);
}

void MBAnnotation::setIconTextSize(int size) {
    // Steps below 1 would draw nothing readable; far above 30 nothing sensible.
    iconTextSize_ = std::clamp(size, 1, 30);
    forgetMeasures();
    changed(false);
}

ui::Size MBAnnotation::calloutTitleSize() const {
    // Measured once and cached until forgetMeasures; the const method fills the mutable cache.
    if (!titleSize_) titleSize_ = measureLine(title_, ui::Font::boldSystem(fontSize(calloutStyle_.titleSize)));
    return *titleSize_;
}

ui::Size MBAnnotation::calloutSubTitleSize() const {
    if (!subTitleSize_) subTitleSize_ = measureLine(subTitle_, ui::Font::system(fontSize(calloutStyle_.subTitleSize)));
    return *subTitleSize_;
}

bool MBAnnotation::hasLabelBox() const { return !iconText_.empty() && iconText_.size() <= kMaxIconTextBytes; }

std::optional<ui::Size> MBAnnotation::iconTextBoxSize() const {
    if (!labelSize_) {
        if (!hasLabelBox()) {
            // The outer optional records that the check was made, so a missing or oversized label
            // is not checked again.
            labelSize_.emplace(std::nullopt);
        } else {
            labelSize_.emplace(ui::TextMetrics::measure(iconText_, ui::Font::system(iconTextPointSize()), {0, 0},
                                                        ui::LineBreak::Clip));
        }
    }
    return *labelSize_;
}

double MBAnnotation::reachBound() const {
    if (reach_) return *reach_;
    // Generous on every count: a byte of text at most an em wide (a tab
    // four), a line at most two ems high.
    const ui::Size icon = mbIconSize(iconId_);
    const double iconSide = std::max(icon.width, icon.height);
    const auto finite = [](double v) { return std::isfinite(v) ? std::abs(v) : HUGE_VAL; };
    // Non-finite pivot or anchor parts become HUGE_VAL, making the bound infinite rather than NaN.
    // A 1003 icon (24 high) with pivot (0.5, 0.8) reaches (0.8 + 1) * 24 = 43.2.
    const double iconReach = (std::max(finite(pivot_.x), finite(pivot_.y)) + 1) * iconSide;
    const double title = fontSize(calloutStyle_.titleSize), sub = fontSize(calloutStyle_.subTitleSize);
    // With the default sizes 14 and 12 and one-line texts, this gives 28 + 24 + 64 = 116.
    const double calloutHeight = linesOf(title_) * 2 * title + linesOf(subTitle_) * 2 * sub + 64;
    // The bubble stands centred above its pointer's tip.
    const double calloutHalfWidth = (MBMapView::kCalloutMaxTextWidth + 2 * 32 + 16 + MBMapView::kCalloutMinWidth) / 2;
    const double calloutReach =
        iconReach + (std::max(finite(calloutStyle_.anchor.x), finite(calloutStyle_.anchor.y)) + 1) * iconSide +
        std::max(calloutHeight, calloutHalfWidth);
    double labelReach = 0;
    // Same test as hasLabelBox, so a label left out of layout adds no reach.
    if (!iconText_.empty() && iconText_.size() <= kMaxIconTextBytes) {
        const double size = iconTextPointSize();
        const double tabs = double(std::count(iconText_.begin(), iconText_.end(), '\t'));
        // Each tab counts as four ems. "Bus 12" at step 5 (12 points) gives w = 72 and h = 24;
        // with anchor (0, 0) and the 43.2 above, labelReach is 43.2 + 96 = 139.2.
        const double w = (double(iconText_.size()) + 3 * tabs) * size, h = linesOf(iconText_) * 2 * size;
        labelReach = iconReach + (std::max(finite(iconTextAnchor_.x), finite(iconTextAnchor_.y)) + 1) * (w + h);
    }
    // Cached until a text, style or label change calls forgetMeasures.
    reach_ = std::max({iconReach, calloutReach, labelReach});
    return *reach_;
}

}  // namespace mapkit
