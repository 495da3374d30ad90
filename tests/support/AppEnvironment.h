#pragma once

// The ground every test stands on: the calling thread as the main thread, the
// test clock, a fresh app folder in a temporary directory (removed again at
// the end) and a log whose lines the test can read.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class AppEnvironment {
public:
    AppEnvironment();
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment&) = delete;
    AppEnvironment& operator=(const AppEnvironment&) = delete;

    const std::string& root() const { return root_; }

    // Moves the test clock; see foundation::TestClock.
    void advance(double seconds);
    void settle();

    std::vector<std::string> logLines() const;
    bool logged(const std::string& fragment) const;

    // Re-opens the store from its file, as a restart of the app would.
    void reopenStore();

private:
    std::string root_;
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
};

// A gtest fixture holding an AppEnvironment.
class AppTest : public ::testing::Test {
protected:
    AppEnvironment env;
};

}  // namespace testsupport
