/*
 * Builds the overlay: a clear, resizing cover view with a dark rounded box holding a large white
 * spinner and a centred label, the box sized from the measured text. The static helpers find, add
 * and remove views by kTag on a parent, so showIn reuses an overlay already there, and hideIn
 * clears overlays and lone spinners alike. The box and a tap recogniser that swallows taps are
 * added on the first move to a window.
 */
#include "ui/ProgressOverlay.h"

#include <algorithm>

#include "ui/GestureRecognizer.h"
#include "ui/TextMetrics.h"

namespace ui {

namespace {

const Font kTextFont = Font::boldSystem(14);
constexpr double kPadding = 16;
// The box is never narrower or shorter than this, even with no text.
constexpr double kMinBoxSide = 100;
constexpr double kMaxTextWidth = 240;

}  // namespace

ProgressOverlay::ProgressOverlay(Rect frame, std::string text)
    : View(frame),
      box_(std::make_shared<View>()),
      spinner_(std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::WhiteLarge)),
      label_(std::make_shared<Label>()) {
    setTag(kTag);
    setBackgroundColor(Color::clear());
    // The overlay keeps covering its parent as the parent resizes.
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    box_->setBackgroundColor(Color::black().withAlpha(0.8));
    box_->mutableLayer().cornerRadius = 10;
    label_->setFont(kTextFont);
    label_->setTextColor(Color::white());
    label_->setTextAlignment(TextAlignment::Center);
    label_->setLineBreakMode(LineBreak::TruncateTail);
    label_->setText(std::move(text));
    spinner_->startAnimating();
    box_->addSubview(spinner_);
    box_->addSubview(label_);
    // The box's contents are laid out before the box itself is attached.
    layoutSubviews();
}

void ProgressOverlay::didMoveToWindow() {
    // The box joins the overlay here: added during construction it would not
    // know its parent, which has no owner yet.
    if (attached_) return;
    // Repeated moves to a window do not add a second box or recogniser.
    attached_ = true;
    addSubview(box_);
    // A tap on the overlay stops here, so no recogniser of the page below fires.
    addGestureRecognizer(std::make_shared<TapGestureRecognizer>([](TapGestureRecognizer&) {}));
}

void ProgressOverlay::setText(const std::string& text) {
    label_->setText(text);
    // The box's size depends on the text, so it is laid out again.
    layoutSubviews();
}

void ProgressOverlay::layoutSubviews() {
    // Measured at most kMaxTextWidth wide and 100 high; empty text takes no room.
    const Size textSize = label_->text().empty()
                              ? Size{}
                              : TextMetrics::measure(label_->text(), kTextFont, {kMaxTextWidth, 100}, LineBreak::Clip);
    const double textWidth = std::min(textSize.width, kMaxTextWidth);
    const Size spin = spinner_->frame().size;
    // Example: text 150x17 with a 37x37 spinner gives width max(100, 182) = 182 and height
    // max(100, 16 + 37 + 8 + 17 + 16 = 94) = 100.
    const double width = std::max(kMinBoxSide, textWidth + 2 * kPadding);
    const double gap = textSize.height > 0 ? 8 : 0;
    const double height = std::max(kMinBoxSide, kPadding + spin.height + gap + textSize.height + kPadding);
    const Rect b = bounds();
    box_->setFrame({(b.width() - width) / 2, (b.height() - height) / 2, width, height});
    // Centres the spinner, gap and text as one stack: (100 - 37 - 8 - 17) / 2 = 19 in the example
    // above.
    const double top = (height - spin.height - gap - textSize.height) / 2;
    spinner_->setFrame({(width - spin.width) / 2, top, spin.width, spin.height});
    label_->setFrame({kPadding, top + spin.height + gap, width - 2 * kPadding, textSize.height});
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::showIn(const std::shared_ptr<View>& parent, const std::string& text) {
    if (!parent) return nullptr;
    // The first overlay found among the subviews is reused and stretched again to the parent's
    // bounds.
    for (const auto& v : parent->subviews()) {
        if (auto existing = std::dynamic_pointer_cast<ProgressOverlay>(v)) {
            existing->setFrame(parent->bounds());
            existing->setText(text);
            parent->bringSubviewToFront(existing);
            return existing;
        }
    }
    auto overlay = std::make_shared<ProgressOverlay>(parent->bounds(), text);
    parent->addSubview(overlay);
    return overlay;
}

std::shared_ptr<ActivityIndicatorView> ProgressOverlay::showSpinnerIn(const std::shared_ptr<View>& parent,
                                                                      Point centre) {
    if (!parent) return nullptr;
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Gray);
    // Sharing the overlay's tag lets hideIn remove this spinner too.
    spinner->setTag(kTag);
    spinner->setCenter(centre);
    spinner->startAnimating();
    parent->addSubview(spinner);
    return spinner;
}

void ProgressOverlay::hideIn(const std::shared_ptr<View>& parent) {
    if (!parent) return;
    const auto subviews = parent->subviews();  // removal changes the list
    for (const auto& v : subviews) {
        // Any subview with the tag goes, whatever its type.
        if (v->tag() == kTag) v->removeFromSuperview();
    }
}

void ProgressOverlay::hide() { removeFromSuperview(); }

}  // namespace ui
