#pragma once

// The program on the demo city as a scripted run: the demo server in-process
// on a loopback port, its clock at a moment of the sample day when the buses
// run, and the program started headless on the test clock with its servers
// pointed there.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Program.h"
#include "demo/DemoServer.h"
#include "shell/AppConfig.h"
#include "support/AppEnvironment.h"
#include "support/DemoServerFixture.h"

class DemoCityRun : public testsupport::AppTest {
protected:
    demo::DemoServer server{demo::CityData::load(KELAN_DEMO_DATA_DIR), [] { return testsupport::cityTime(8, 30); }};
    void SetUp() override { server.start(); }
    void TearDown() override { AppConfig::reset(); }

    // The program launched with the script under way (nullptr when the options are refused).
    std::unique_ptr<Program> start(const std::string& script) {
        std::string error;
        auto options = parseOptions({"--headless", "--root=" + env.root() + "/app", "--script=" + script,
                                     "--main-base=" + server.base(), "--plan-base=" + server.base(),
                                     "--advert-base=" + server.base() + "o2o/adService/"},
                                    error);
        EXPECT_TRUE(options) << error;
        if (!options) return nullptr;
        auto program = std::make_unique<Program>(*options);
        program->start();
        return program;
    }

    // Runs the steps from a fresh launch for so many seconds of the app's
    // clock; returns the steps that failed (-1: the run did not start).
    int run(const std::string& script, double seconds) {
        auto program = start(script);
        if (!program) return -1;
        env.advance(seconds);
        EXPECT_TRUE(program->scriptDone());
        const int failures = program->scriptFailures();
        program->end();
        return failures;
    }
};
