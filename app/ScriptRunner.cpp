/*
 * Plays the script one step at a time on the main dispatch queue. start queues next; next performs
 * the step at index_ and schedules itself again after that step's pause, so steps never overlap.
 * Each queued call holds shared_from_this, which keeps the runner alive between steps. perform
 * acts on the key window through the ui search helpers and the window's input methods; when a step
 * fails, it prints the step and the reason to stderr and counts the failure instead of stopping.
 * After the last step, finished_ is set and done_ runs. viewTreeJson and writeViewTree format
 * display::viewTree output for dump steps.
 */
#include "ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "PageCatalog.h"
#include "display/ViewTreeDump.h"
#include "foundation/Dispatch.h"
#include "foundation/TypeName.h"
#include "net/Json.h"
#include "services/QRScannerViewController.h"
#include "ui/ViewSearch.h"

namespace {

// The image bar some pages lay over the navigation bar carries this tag and a back button of its own.
constexpr int kImageBarTag = 1111;

// Rebuilds a step's text for failure reports from its kind and the argument as written.
std::string stepText(const ScriptStep& s) {
    switch (s.kind) {
    case ScriptStep::Kind::Wait: return "wait:" + s.argument;
    case ScriptStep::Kind::TapTag: return "tapTag:" + s.argument;
    case ScriptStep::Kind::TapTitle: return "tapTitle:" + s.argument;
    case ScriptStep::Kind::TapText: return "tapText:" + s.argument;
    case ScriptStep::Kind::TapAt: return "tapAt:" + s.argument;
    case ScriptStep::Kind::Drag: return "drag:" + s.argument;
    case ScriptStep::Kind::Wheel: return "wheel:" + s.argument;
    case ScriptStep::Kind::Back: return "back";
    case ScriptStep::Kind::Open: return "open:" + s.argument;
    case ScriptStep::Kind::Type: return "type:" + s.argument;
    case ScriptStep::Kind::Key: return "key:" + s.argument;
    case ScriptStep::Kind::Shot: return "shot:" + s.argument;
    case ScriptStep::Kind::Dump: return "dump:" + s.argument;
    case ScriptStep::Kind::Scan: return "scan:" + s.argument;
    }
    // Reached only for a kind value outside the enum.
    return s.argument;
}

// Used where a message shows coordinates from numbers, because the wheel and drag arguments carry
// extra numbers.
std::string pointText(double x, double y) {
    return foundation::formatReal(x) + "," + foundation::formatReal(y);
}

// The back button of the page on top of the shown stack.
std::shared_ptr<ui::View> backButton(ui::Window& window) {
    auto stack = ui::shownNavigationStack(window);
    // With no shown stack or a hidden bar, there is no back button.
    if (!stack || stack->isNavigationBarHidden()) return nullptr;
    auto bar = stack->navigationBar();
    // The image bar is preferred, and its first shown Button is used. The image != bar check skips
    // the bar itself when the bar carries the tag.
    if (auto image = bar->viewWithTag(kImageBarTag); image && image != bar && ui::isShown(*image)) {
        auto buttons = ui::findShown<ui::Button>(*image);
        if (!buttons.empty()) return buttons.front();
    }
    auto left = bar->leftView();
    return left && ui::isShown(*left) ? left : nullptr;
}

std::string topPageName(ui::Window& window) {
    auto stack = ui::shownNavigationStack(window);
    auto top = stack ? stack->topViewController() : nullptr;
    return top ? foundation::className(*top) : "(none)";
}

}  // namespace

// The screenshot callback may be empty; every shot step then fails.
ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, Screenshot screenshot)
    : steps_(std::move(steps)), screenshot_(std::move(screenshot)) {}

void ScriptRunner::start(std::function<void()> done) {
    done_ = std::move(done);
    // The first step runs from the main queue, not inside start, so the caller returns before any
    // tap. The runner must be owned by a shared_ptr for shared_from_this to work.
    foundation::dispatchMain([self = shared_from_this()] { self->next(); });
}

void ScriptRunner::next() {
    if (index_ >= steps_.size()) {
        finished_ = true;
        if (done_) done_();
        return;
    }
    const std::size_t number = index_ + 1;
    // The index advances before the step is performed, so a failing step still moves the script
    // on.
    const ScriptStep step = steps_[index_++];
    double pause = 0;
    if (step.kind == ScriptStep::Kind::Wait) {
        // The argument was already checked by parseStep. No settle time is added, so wait:2 pauses
        // exactly 2 seconds.
        pause = std::strtod(step.argument.c_str(), nullptr);
    } else {
        pause = perform(step, number);
        // A tap waits 0.5 s before the next step; a 0.3 s drag waits 0.8 s. Shot and dump change
        // nothing on screen, so the next step is queued at once.
        if (step.kind != ScriptStep::Kind::Shot && step.kind != ScriptStep::Kind::Dump) pause += kSettleSeconds;
    }
    foundation::dispatchMainAfter(pause, [self = shared_from_this()] { self->next(); });
}

double ScriptRunner::perform(const ScriptStep& step, std::size_t number) {
    auto report = [&](const std::string& what) {
        std::cerr << "script: step " << number << " (" << stepText(step) << ") failed: " << what << std::endl;
        ++failures_;
    };
    // Without a key window, every step except wait fails here.
    ui::Window* window = ui::Window::keyWindow();
    if (!window) {
        report("no window on screen");
        return 0;
    }
    switch (step.kind) {
    case ScriptStep::Kind::TapTag: {
        auto v = ui::findShownTag(*window, std::atoi(step.argument.c_str()));
        if (!v) {
            report("no shown view with tag " + step.argument);
        } else if (!window->tapView(*v)) {
            report("the view with tag " + step.argument + " is covered or off screen");
        }
        break;
    }
    case ScriptStep::Kind::TapTitle: {
        auto b = ui::findShownButton(*window, step.argument);
        if (!b) {
            report("no shown button titled \"" + step.argument + "\"");
        } else if (!window->tapView(*b)) {
            report("the button \"" + step.argument + "\" is covered or off screen");
        }
        break;
    }
    case ScriptStep::Kind::TapText:
        // On failure, the text is searched for again only to choose the message: not shown at all,
        // or shown but not taken.
        if (!ui::tapShownText(*window, step.argument)) {
            const auto found = ui::findShownText(*window, step.argument);
            if (found.empty()) {
                report("no shown label or button shows \"" + step.argument + "\"");
            } else {
                report("\"" + step.argument + "\" is shown " + std::to_string(found.size()) +
                       " time(s), but covered, off screen or not taken");
            }
        }
        break;
    case ScriptStep::Kind::TapAt: {
        const ui::Point p{step.numbers[0], step.numbers[1]};
        // The bounds are checked first so a point outside the window is told apart from a point
        // where nothing takes the tap.
        if (!window->bounds().contains(p)) {
            report("the point " + step.argument + " lies outside the window");
        } else if (!window->tap(p)) {
            report("nothing at " + step.argument + " took the tap");
        }
        break;
    }
    // Returns the drag's seconds so the next step waits until the finger lifts.
    case ScriptStep::Kind::Drag: return drag(*window, step, report);
    case ScriptStep::Kind::Wheel: {
        const ui::Point p{step.numbers[0], step.numbers[1]};
        if (!window->bounds().contains(p)) {
            report("the point " + pointText(p.x, p.y) + " lies outside the window");
        } else if (!window->hitTest(p)) {
            report("nothing at " + pointText(p.x, p.y) + " to turn the wheel over");
        } else {
            // The notches become the vertical wheel delta at p.
            window->wheel(p, {0, step.numbers[2]});
        }
        break;
    }
    case ScriptStep::Kind::Back: {
        auto button = backButton(*window);
        if (!button) {
            report("the top page " + topPageName(*window) + " shows no back button");
        } else if (!window->tapView(*button)) {
            report("the back button of " + topPageName(*window) + " is covered");
        }
        break;
    }
    case ScriptStep::Kind::Open: {
        auto stack = ui::shownNavigationStack(*window);
        // The page is made before the stack is checked, so an unknown class is reported, with
        // every known name, even when no stack is shown.
        auto page = PageCatalog::make(step.argument);
        if (!page) {
            std::string known;
            for (const auto& n : PageCatalog::names()) known += (known.empty() ? "" : ", ") + n;
            report("no page class " + step.argument + " (known: " + known + ")");
        } else if (!stack) {
            report("no navigation stack on screen to push " + step.argument + " on");
        } else {
            stack->pushViewController(page, true);
        }
        break;
    }
    case ScriptStep::Kind::Type:
        if (!window->typeText(step.argument)) report("no text field has the keyboard");
        break;
    case ScriptStep::Kind::Key: {
        // parseStep lets only "delete" and "return" through, so anything else here means return.
        const bool taken = step.argument == "delete" ? window->deleteBackward() : window->pressReturn();
        if (!taken) report("no text field has the keyboard");
        break;
    }
    case ScriptStep::Kind::Shot:
        if (!screenshot_ || !screenshot_(*window, step.argument)) {
            report("cannot write " + step.argument);
        } else {
            std::cout << "screenshot: " << step.argument << std::endl;
        }
        break;
    case ScriptStep::Kind::Dump:
        if (!writeViewTree(*window, step.argument)) {
            report("cannot write " + step.argument);
        } else {
            std::cout << "dump: " << step.argument << std::endl;
        }
        break;
    case ScriptStep::Kind::Scan: {
        auto scanner = services::QRScannerViewController::active();
        if (!scanner) {
            report("no QR scanner on screen");
        } else if (!scanner->takePictureFile(step.argument)) {
            // As a camera that sees no code: the scanner stays open with its hint.
            std::cout << "scan: no readable QR code in " << step.argument << std::endl;
        }
        break;
    }
    // Waits are handled in next and never reach perform.
    case ScriptStep::Kind::Wait: break;
    }
    return 0;
}

double ScriptRunner::drag(ui::Window& window, const ScriptStep& step,
                          const std::function<void(const std::string&)>& report) {
    const auto& n = step.numbers;
    const ui::Point from{n[0], n[1]}, to{n[2], n[3]};
    const double seconds = n[4];
    if (!window.bounds().contains(from)) {
        report("the start " + pointText(n[0], n[1]) + " lies outside the window");
        return 0;
    }
    if (!window.hitTest(from)) {
        report("nothing at " + pointText(n[0], n[1]) + " to drag");
        return 0;
    }
    // A zero-second drag is done in one call, with no timed moves.
    if (seconds <= 0) {
        window.drag(from, to);
        return 0;
    }
    // The finger moves evenly on the application clock and lifts at the end.
    const int moves = std::clamp(static_cast<int>(std::ceil(seconds * kDragMovesPerSecond)), 2, 3600);
    // A weak pointer keeps the queued moves from holding the window alive; once the window is
    // gone, the remaining moves do nothing.
    std::weak_ptr<ui::View> weak = window.shared_from_this();
    window.beginDrag(from);
    for (int i = 1; i <= moves; ++i) {
        const double f = double(i) / moves;
        const ui::Point p{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
        const bool last = i == moves;
        foundation::dispatchMainAfter(seconds * f, [weak, p, last] {
            auto w = std::dynamic_pointer_cast<ui::Window>(weak.lock());
            if (!w) return;
            w->moveDrag(p);
            if (last) w->endDrag();
        });
    }
    return seconds;
}

// Writes the window, then the pages and views arrays one item per line, and a keyboard entry only
// when the tree has one.
std::string viewTreeJson(const ui::Window& window) {
    const auto tree = display::viewTree(window);
    std::string out = "{\n  \"window\": " + net::toJson(tree["window"]) + ",\n";
    for (const char* list : {"pages", "views"}) {
        out += std::string("  \"") + list + "\": [";
        const auto& items = tree[list].arrayItems();
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += (i == 0 ? "\n    " : ",\n    ") + net::toJson(items[i]);
        }
        out += items.empty() ? "]" : "\n  ]";
        // Only pages is followed by a comma, because views may be the last member.
        out += list == std::string("pages") ? ",\n" : "";
    }
    if (tree.contains("keyboard")) out += ",\n  \"keyboard\": " + net::toJson(tree["keyboard"]);
    return out + "\n}\n";
}

// The file is truncated first. The result is false when the file cannot be opened or when writing
// or closing fails.
bool writeViewTree(const ui::Window& window, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << viewTreeJson(window);
    out.close();
    return !out.fail();
}
