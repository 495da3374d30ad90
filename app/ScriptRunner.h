#pragma once

// Plays a scripted sequence of rider actions on the app's window, one step
// after the other on the main run loop and the application clock: waits,
// taps by tag, title, text or point, drags, the mouse wheel, the back button,
// pages opened by class, typing and the delete and return keys, screenshots
// and dumps of the view tree. A step that cannot be done is reported with
// what it looked for and counted.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramOptions.h"
#include "ui/Window.h"

class ScriptRunner : public std::enable_shared_from_this<ScriptRunner> {
public:
    using Screenshot = std::function<bool(const ui::Window&, const std::string& path)>;

    ScriptRunner(std::vector<ScriptStep> steps, Screenshot screenshot);
    // Starts the first step; done runs after the last one.
    void start(std::function<void()> done);
    bool finished() const { return finished_; }
    // Steps that could not be done (nothing to tap, no such page, a file not written), for the exit status.
    int failures() const { return failures_; }

    // Room for what a step sets off (a push, a request) before the next one.
    static constexpr double kSettleSeconds = 0.5;
    // Finger moves per second of a drag.
    static constexpr double kDragMovesPerSecond = 30;

private:
    void next();
    // Does a step; returns how many seconds it goes on after it began (a drag).
    double perform(const ScriptStep& step, std::size_t number);
    double drag(ui::Window& window, const ScriptStep& step, const std::function<void(const std::string&)>& report);

    std::vector<ScriptStep> steps_;
    Screenshot screenshot_;
    std::size_t index_ = 0;
    bool finished_ = false;
    int failures_ = 0;
    std::function<void()> done_;
};

// The dump of a window as JSON text: what display::viewTree gives, one page
// and one view a line.
std::string viewTreeJson(const ui::Window& window);
// Writes it to a file; false when the file cannot be written.
bool writeViewTree(const ui::Window& window, const std::string& path);
