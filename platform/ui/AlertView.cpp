/*
 * Builds alert and action-sheet overlays, dimmed views that cover the key window. Button titles
 * are stored in index order at construction, and button views are created only when the overlay is
 * shown, each wired through a weak reference to dismiss with its index. dismiss reports the click
 * to the delegate, removes the overlay, reports the dismissal, then calls the onDismiss callback.
 * Visible means having a superview, so the visible lists come from scanning the key window's
 * subviews.
 */
#include "ui/AlertView.h"

#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/TextMetrics.h"
#include "ui/Window.h"

namespace ui {

namespace {

constexpr double kAlertWidth = 270;
constexpr double kButtonHeight = 44;

// bold marks the cancel button, and the background matches the alert box.
std::shared_ptr<Button> makeButton(const std::string& title, bool bold, Color color) {
    auto b = std::make_shared<Button>();
    b->setTitle(title);
    b->setTitleColor(color);
    b->setFont(bold ? Font::boldSystem(17) : Font::system(17));
    b->setBackgroundColor(Color::white(0.97));
    return b;
}

// Only direct subviews of the key window are checked, in subview order. The list is empty without
// a key window.
template <class T>
std::vector<std::shared_ptr<T>> onKeyWindow() {
    std::vector<std::shared_ptr<T>> out;
    if (Window* w = Window::keyWindow()) {
        for (const auto& v : w->subviews()) {
            if (auto t = std::dynamic_pointer_cast<T>(v)) out.push_back(t);
        }
    }
    return out;
}

}  // namespace

double stackCentredTexts(View& box, const std::vector<std::pair<std::string, Font>>& texts, double x, double y,
                         double width, double maxHeight, double gap) {
    for (const auto& [text, font] : texts) {
        if (text.empty()) continue;
        const Size s = TextMetrics::measure(text, font, {width, maxHeight});
        auto label = std::make_shared<Label>(Rect{x, y, width, s.height});
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setLineBreakMode(LineBreak::WordWrap);
        label->setTextAlignment(TextAlignment::Center);
        box.addSubview(label);
        // The gap is added after every label, including the last. For example, a title 21 high and
        // a message 34 high from y 20 return 20+21+8+34+8 = 91.
        y += s.height + gap;
    }
    return y;
}

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Screen::main().bounds()), title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    // Without a cancel title, cancelIndex_ stays -1 and the other buttons start at index 0.
    if (!cancelButtonTitle.empty()) {
        cancelIndex_ = 0;
        buttons_.push_back(std::move(cancelButtonTitle));
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
    setBackgroundColor(Color::black().withAlpha(0.4));
}

void AlertView::layout() {
    // The box is rebuilt on every show, and any earlier one is removed first so boxes do not
    // stack.
    if (box_) box_->removeFromSuperview();
    box_ = std::make_shared<View>();
    box_->setBackgroundColor(Color::white(0.97));
    box_->mutableLayer().cornerRadius = 7;
    double y = stackCentredTexts(*box_, {{title_, Font::boldSystem(17)}, {message_, Font::system(14)}}, 16, 20,
                                 kAlertWidth - 32, 400, 8);
    y += 12;
    // Exactly two buttons share one row at half width (135 each, at x 0 and 135). Any other count
    // stacks full-width rows.
    const bool sideBySide = buttons_.size() == 2;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto b = makeButton(buttons_[i], int(i) == cancelIndex_, Color::rgb255(0, 122, 255));
        if (sideBySide) {
            b->setFrame({i * kAlertWidth / 2, y, kAlertWidth / 2, kButtonHeight});
        } else {
            b->setFrame({0, y, kAlertWidth, kButtonHeight});
            y += kButtonHeight;
        }
        const int index = int(i);
        // A weak reference avoids the cycle overlay → box → button → closure → overlay.
        std::weak_ptr<View> weak = shared_from_this();
        b->addAction(ControlEvent::TouchUpInside, [weak, index](Control&) {
            if (auto a = std::dynamic_pointer_cast<AlertView>(weak.lock())) a->dismiss(index);
        });
        box_->addSubview(b);
    }
    // The shared row adds its height only once, after the loop.
    if (sideBySide) y += kButtonHeight;
    const Rect screen = bounds();
    // This centres the box. For example, on a 320×480 screen with y = 91+12+44 = 147, the box
    // lands at (25, 166.5).
    box_->setFrame({(screen.width() - kAlertWidth) / 2, (screen.height() - y) / 2, kAlertWidth, y});
    addSubview(box_);
}

void AlertView::show() {
    Window* w = Window::keyWindow();
    // Without a key window, or when the alert is already shown, nothing happens, so it is never
    // added twice.
    if (!w || isVisible()) return;
    // layout centres the box using bounds, so the frame must be set first.
    setFrame(w->bounds());
    layout();
    w->addSubview(shared_from_this());
}

void AlertView::dismiss(int index) {
    // Holds the overlay alive through removeFromSuperview until every callback has run.
    auto self = shared_from_this();
    if (auto d = delegate_.lock()) d->alertViewClickedButton(*this, index);
    removeFromSuperview();
    // The delegate is locked again because it may be gone after the click callback.
    if (auto d = delegate_.lock()) d->alertViewDidDismiss(*this, index);
    if (onDismiss_) onDismiss_(index);
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return onKeyWindow<AlertView>(); }

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                         std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Screen::main().bounds()), title_(std::move(title)), delegate_(std::move(delegate)) {
    // Index order is destructive, then the others, then cancel. For example, a destructive button,
    // two others and a cancel button get indices 0, 1, 2 and 3.
    if (!destructiveButtonTitle.empty()) {
        destructiveIndex_ = 0;
        buttons_.push_back(std::move(destructiveButtonTitle));
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
    if (!cancelButtonTitle.empty()) {
        cancelIndex_ = int(buttons_.size());
        buttons_.push_back(std::move(cancelButtonTitle));
    }
    setBackgroundColor(Color::black().withAlpha(0.4));
}

void ActionSheet::showInView(const std::shared_ptr<View>&) {
    Window* w = Window::keyWindow();
    if (!w || isVisible()) return;
    setFrame(w->bounds());
    // Clears rows left from an earlier showing.
    removeAllSubviews();
    const double width = bounds().width() - 16;
    double h = 0;
    std::vector<std::shared_ptr<View>> rows;
    if (!title_.empty()) {
        auto label = std::make_shared<Label>(Rect{8, 0, width, 44});
        label->setText(title_);
        label->setFont(Font::system(13));
        label->setTextColor(Color::gray());
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(Color::white(0.97));
        rows.push_back(label);
        h += 44;
    }
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const int index = int(i);
        auto b = makeButton(buttons_[i], index == cancelIndex_,
                            index == destructiveIndex_ ? Color::rgb255(255, 59, 48) : Color::rgb255(0, 122, 255));
        // The cancel button sits 8 below the row above it.
        if (index == cancelIndex_) h += 8;
        b->setFrame({8, h, width, kButtonHeight});
        h += kButtonHeight;
        std::weak_ptr<View> weak = shared_from_this();
        b->addAction(ControlEvent::TouchUpInside, [weak, index](Control&) {
            if (auto s = std::dynamic_pointer_cast<ActionSheet>(weak.lock())) s->dismiss(index);
        });
        rows.push_back(b);
    }
    // Rows are laid out from 0, then shifted down so the stack ends 8 above the bottom. For
    // example, a title, three buttons and the cancel gap make 44+44+44+8+44 = 184, so on a
    // 480-high screen top is 288.
    const double top = bounds().height() - h - 8;
    for (auto& r : rows) {
        Rect f = r->frame();
        f.origin.y += top;
        r->setFrame(f);
        addSubview(r);
    }
    w->addSubview(shared_from_this());
}

void ActionSheet::dismiss(int index) {
    auto self = shared_from_this();
    if (auto d = delegate_.lock()) d->actionSheetClickedButton(*this, index);
    removeFromSuperview();
    if (auto d = delegate_.lock()) d->actionSheetDidDismiss(*this, index);
    if (onDismiss_) onDismiss_(index);
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::visibleSheets() { return onKeyWindow<ActionSheet>(); }

}  // namespace ui
