#include "ScriptRunner.h"

#include <cstdlib>
#include <iostream>

#include "foundation/Dispatch.h"
#include "ui/ViewSearch.h"

namespace {
// Room for what a tap sets off (a push, a request) before the next step.
constexpr double kSettleSeconds = 0.5;
}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, Screenshot screenshot)
    : steps_(std::move(steps)), screenshot_(std::move(screenshot)) {}

void ScriptRunner::start(std::function<void()> done) {
    done_ = std::move(done);
    foundation::dispatchMain([self = shared_from_this()] { self->next(); });
}

void ScriptRunner::next() {
    if (index_ >= steps_.size()) {
        finished_ = true;
        if (done_) done_();
        return;
    }
    const ScriptStep step = steps_[index_++];
    double pause = 0;
    if (step.kind == ScriptStep::Kind::Wait) {
        pause = std::strtod(step.argument.c_str(), nullptr);
    } else {
        perform(step);
        if (step.kind != ScriptStep::Kind::Shot) pause = kSettleSeconds;
    }
    foundation::dispatchMainAfter(pause, [self = shared_from_this()] { self->next(); });
}

void ScriptRunner::perform(const ScriptStep& step) {
    ui::Window* window = ui::Window::keyWindow();
    if (!window) {
        ++failures_;
        return;
    }
    auto report = [&](const std::string& what) {
        std::cerr << "script: " << what << std::endl;
        ++failures_;
    };
    switch (step.kind) {
    case ScriptStep::Kind::TapTag: {
        auto v = ui::findShownTag(*window, std::atoi(step.argument.c_str()));
        if (!v || !window->tapView(*v)) report("no view with tag " + step.argument + " to tap");
        break;
    }
    case ScriptStep::Kind::TapTitle: {
        auto b = ui::findShownButton(*window, step.argument);
        if (!b || !window->tapView(*b)) report("no button titled " + step.argument + " to tap");
        break;
    }
    case ScriptStep::Kind::Type:
        if (!window->typeText(step.argument)) report("no text field has the keyboard");
        break;
    case ScriptStep::Kind::Shot:
        if (!screenshot_ || !screenshot_(*window, step.argument)) {
            report("cannot write " + step.argument);
        } else {
            std::cout << "screenshot: " << step.argument << std::endl;
        }
        break;
    case ScriptStep::Kind::Wait: break;
    }
}
