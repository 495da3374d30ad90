#include "services/SpeechDialog.h"

#include "foundation/Dispatch.h"
#include "ui/Window.h"

using foundation::Value;

namespace services {

namespace {

struct State {
    std::deque<Value> queued;
    int property = 0;
    int starts = 0;
};

// One State for the whole process, created on first use.
State& state() {
    static State s;
    return s;
}

}  // namespace

SpeechDialog::SpeechDialog(SpeechDialogSettings settings, std::weak_ptr<SpeechDialogDelegate> delegate)
    : ui::View(ui::Rect{settings.origin.x, settings.origin.y, kWidth, kHeight}),
      settings_(std::move(settings)),
      delegate_(std::move(delegate)) {}

int SpeechDialog::currentRecognitionProperty() const {
    // A property of 0 means no override. For example, with 20000 set this returns 20000, and with
    // 0 it returns the settings' value (1 by default).
    return state().property ? state().property : settings_.recognitionProperty;
}

void SpeechDialog::startWithParams() {
    // A started or ended dialog cannot start again, so each recognition needs a new dialog.
    if (recognizing_ || ended_) return;
    recognizing_ = true;
    // The count goes up before the queued branch, so unshown test runs are counted too.
    ++state().starts;
    if (!state().queued.empty()) {
        const Value results = state().queued.front();
        state().queued.pop_front();
        // shared_from_this requires the dialog to be owned by a shared_ptr. The weak capture lets
        // a dialog released before the main queue runs drop the result, and deferring end means
        // the delegate never hears inside startWithParams.
        std::weak_ptr<SpeechDialog> weak = std::static_pointer_cast<SpeechDialog>(shared_from_this());
        foundation::dispatchMain([weak, results] {
            if (auto self = weak.lock()) self->end(results);
        });
        return;
    }
    const ui::Color theme = settings_.theme == SpeechDialogSettings::Theme::DarkRed ? ui::Color::rgb255(128, 24, 32)
                                                                                    : ui::Color::rgb255(24, 64, 128);
    setBackgroundColor(theme);
    mutableLayer().cornerRadius = 8;
    auto title = std::make_shared<ui::Label>(ui::Rect{12, 10, kWidth - 24, 44});
    title->setText("请输入您要说的线路或站点名称");
    title->setFont(ui::Font::boldSystem(16));
    title->setTextColor(ui::Color::white());
    title->setNumberOfLines(0);
    title->setTextAlignment(ui::TextAlignment::Center);
    addSubview(title);
    field_ = std::make_shared<ui::TextField>(ui::Rect{16, 62, kWidth - 32, 36});
    field_->setBackgroundColor(ui::Color::white());
    field_->setFont(ui::Font::system(16));
    field_->setReturnKeyType(ui::ReturnKey::Done);
    addSubview(field_);
    // The two buttons are 120 wide at y 112. The right one sits at kWidth-140 = 162, so it ends at
    // 282, which leaves 20 on each side.
    auto makeButton = [&](const std::string& text, double x, void (SpeechDialog::*action)()) {
        auto b = std::make_shared<ui::Button>(ui::Rect{x, 112, 120, 42});
        b->setTitle(text);
        b->setTitleColor(ui::Color::white());
        b->setFont(ui::Font::system(16));
        b->setBackgroundColor(ui::Color::white(1, 0.2));
        std::weak_ptr<SpeechDialog> weak = std::static_pointer_cast<SpeechDialog>(shared_from_this());
        b->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            // A weak capture avoids the cycle dialog → button → closure → dialog.
            if (auto self = weak.lock()) ((*self).*action)();
        });
        addSubview(b);
    };
    makeButton("说完了", 20, &SpeechDialog::finish);
    makeButton("取消", kWidth - 140, &SpeechDialog::cancel);
    if (auto* window = ui::Window::keyWindow()) window->addSubview(shared_from_this());
    field_->becomeFirstResponder();
}

void SpeechDialog::finish() {
    // field_ is null on the queued path, so finish does nothing there.
    if (!recognizing_ || !field_) return;
    Value results = Value::array();
    // Empty text gives an empty list, the same result as cancel.
    if (!field_->text().empty()) results.append(Value(field_->text()));
    end(results);
}

void SpeechDialog::cancel() {
    if (!recognizing_) return;
    end(Value::array());
}

void SpeechDialog::end(const Value& results) {
    // This guard makes a second end, such as a button tap after a queued result, do nothing.
    if (ended_) return;
    ended_ = true;
    recognizing_ = false;
    if (field_) field_->resignFirstResponder();
    // Removing the dialog from the window may drop its last owner, and this keeps it alive through
    // the delegate call.
    auto keep = shared_from_this();
    removeFromSuperview();
    if (auto d = delegate_.lock()) d->onRecognitionEnded(*this, results);
}

// Queued lists are used first in, first out, one for each start.
void SpeechDialog::queueResults(const Value& results) { state().queued.push_back(results); }
void SpeechDialog::setServiceRecognitionProperty(int property) { state().property = property; }
int SpeechDialog::startCount() { return state().starts; }
void SpeechDialog::reset() { state() = State{}; }

}  // namespace services
