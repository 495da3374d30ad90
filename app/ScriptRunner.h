#pragma once

// Plays a scripted sequence of rider actions on the app's window, one step
// after the other on the main run loop: waits on the real clock, taps by tag
// or by title, typing, and screenshots.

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
    // Steps that could not be done (a tag or title not on screen), for the exit status.
    int failures() const { return failures_; }

private:
    void next();
    void perform(const ScriptStep& step);

    std::vector<ScriptStep> steps_;
    Screenshot screenshot_;
    std::size_t index_ = 0;
    bool finished_ = false;
    int failures_ = 0;
    std::function<void()> done_;
};
