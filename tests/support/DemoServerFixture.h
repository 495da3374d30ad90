#pragma once

// The demo operator server started in-process on a free loopback port, on
// a clock of the test's own (08:00 of the sample day until setTime), for the
// demo server's own tests.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>

#include "demo/DemoServer.h"

namespace testsupport {

// A moment in 柯岚 (UTC+8) on the sample day.
inline std::chrono::system_clock::time_point cityTime(int hour, int minute, int second = 0) {
    using namespace std::chrono;
    return sys_days{year{2025} / June / 3} + hours{hour - 8} + minutes{minute} + seconds{second};
}

class DemoServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        server_.emplace(demo::CityData::load(KELAN_DEMO_DATA_DIR), [this] { return now_.load(); });
        server_->start();
    }

    void setTime(std::chrono::system_clock::time_point t) { now_ = t; }

    std::atomic<std::chrono::system_clock::time_point> now_{cityTime(8, 0)};
    std::optional<demo::DemoServer> server_;
};

}  // namespace testsupport
