#pragma once

// The program's start, shared by main() and its tests: the app's folder and
// configuration, the display's screenshots, the launch as the phone does it
// (finished launching, became active) and the scripted sequence.

#include <iosfwd>
#include <memory>
#include <string>

#include "ProgramOptions.h"
#include "ScriptRunner.h"
#include "shell/AppDelegate.h"

class Program {
public:
    explicit Program(ProgramOptions options);
    ~Program();

    // Sets up and launches the app; the script starts on the main run loop.
    void start();
    bool scriptDone() const { return scriptDone_; }
    int scriptFailures() const { return runner_ ? runner_->failures() : 0; }
    std::shared_ptr<AppDelegate> app() const { return app_; }
    // The app ends: "will terminate", and the delegate let go.
    void end();

    // --print-store: the settings store below an app folder as JSON on out,
    // one key a line with its value, kinds kept. Reads only: nothing is made,
    // moved or written, a damaged store included, which is reported on err.
    // Returns the exit status: 0, or 1 when the store is damaged or unreadable.
    static int printStore(const std::string& root, std::ostream& out, std::ostream& err);
    // The file of the settings store below an app folder.
    static std::string storePath(const std::string& root);

private:
    ProgramOptions options_;
    std::shared_ptr<AppDelegate> app_;
    std::shared_ptr<ScriptRunner> runner_;
    bool scriptDone_ = false;
    bool ended_ = false;
};
