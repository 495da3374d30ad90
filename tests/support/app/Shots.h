#pragma once

// Pictures of the window as the rider sees it, for the on-screen tests. They
// go to the folder named by KELAN_SHOTS (for a look by eye), else to a folder
// in the test's temporary root.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "display/Renderer.h"
#include "ui/Window.h"

namespace testsupport {

class Shots {
public:
    explicit Shots(const std::string& root) {
        const char* chosen = std::getenv("KELAN_SHOTS");
        folder_ = chosen && *chosen ? chosen : root + "/shots";
        std::filesystem::create_directories(folder_);
    }

    const std::string& folder() const { return folder_; }

    // Writes the window at twice its size under name; a blank or failed
    // picture fails the test.
    void take(ui::Window& window, const std::string& name) const {
        const std::string path = folder_ + "/" + name + ".png";
        ASSERT_TRUE(display::Renderer::writePNG(window, path, 2)) << path;
        EXPECT_GT(std::filesystem::file_size(path), 1000u);
    }

private:
    std::string folder_;
};

}  // namespace testsupport
