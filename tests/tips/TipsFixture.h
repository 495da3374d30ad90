#pragma once

// The app launched to its home page, with one of the small information
// pages pushed on its stack as the scripted mode opens them.

#include <gtest/gtest.h>

#include <memory>

#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"

namespace tipstest {

class InfoPageTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override { harness.launchToHome(); }

    ui::Window& window() { return harness.window(); }

    template <class Page>
    std::shared_ptr<Page> open(std::shared_ptr<Page> page = std::make_shared<Page>()) {
        harness.stack()->pushViewController(page, true);
        env.advance(kSlide);
        EXPECT_EQ(harness.top(), page);
        return page;
    }
    void back() {
        harness.stack()->popViewController(true);
        env.advance(kSlide);
    }
};

}  // namespace tipstest
