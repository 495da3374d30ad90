// The image loader's caches keep to their bounds: memory lets the pictures
// asked for longest ago go, the caches folder its oldest files (those an
// earlier run left too), a picture let go loads again, and files are written
// off the main thread.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "foundation/AppFolders.h"
#include "services/ImageLoader.h"
#include "support/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/Pictures.h"
#include "ui/ImageView.h"

using services::ImageLoader;

namespace loaderbounds {

namespace fs = std::filesystem;

// A JPEG of 96 x 96 pixels of noise (some 20 kB, told apart by its seed).
std::string noiseJpeg(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> rgb(96 * 96 * 3);
    for (auto& v : rgb) v = static_cast<unsigned char>(random());
    return testsupport::jpegOf(rgb, 96, 96, false, 90, false);
}

class ImageLoaderBoundsTest : public testsupport::AppTest {
protected:
    testsupport::LoopbackServer server;
    ImageLoader& loader = ImageLoader::shared();
    std::vector<std::string> pictures;

    void SetUp() override {
        for (unsigned i = 0; i < 12; ++i) {
            pictures.push_back(noiseJpeg(i));
            server.reply(path(int(i)), testsupport::Reply{200, pictures.back(), "image/jpeg", {}});
        }
    }
    void TearDown() override { loader.setLimits({}); }

    static std::string path(int i) { return "/p" + std::to_string(i) + ".jpg"; }
    // The picture the view shows once the loader is done with it ("" when none).
    std::string load(int i) {
        auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 96, 96});
        loader.load(server.base() + path(i).substr(1), view, "");
        env.settle();
        return view->image() ? view->image()->data() : "";
    }
    static fs::path folder() { return fs::path(foundation::AppFolders::caches()) / "images"; }
    static std::uintmax_t folderBytes() {
        std::uintmax_t total = 0;
        for (const auto& f : fs::directory_iterator(folder())) total += f.file_size();
        return total;
    }
};

}  // namespace loaderbounds

using loaderbounds::ImageLoaderBoundsTest;

TEST_F(ImageLoaderBoundsTest, ManyPicturesLeaveMemoryAndDiskWithinTheirBoundsAndOnesLetGoLoadAgain) {
    // Room for about four pictures in memory and six on disk.
    loader.setLimits({100 * 1024, 150 * 1024});
    for (int i = 0; i < 12; ++i) ASSERT_EQ(load(i), pictures[std::size_t(i)]) << i;
    EXPECT_LE(loader.memoryBytes(), 100u * 1024);
    EXPECT_GE(loader.memoryBytes(), 3 * pictures[0].size());
    EXPECT_LE(folderBytes(), 150u * 1024);
    EXPECT_GE(folderBytes(), 4 * pictures[0].size());
    for (int i = 0; i < 12; ++i) EXPECT_EQ(server.requestCount(path(i)), 1u) << i;

    struct Case {
        int picture;
        std::size_t requests;  // of it, once it is shown again
    };
    for (const Case c : {Case{11, 1},  // asked for last: from memory
                         Case{7, 1},   // out of memory, still in the folder
                         Case{0, 2}}) {  // out of both: loaded again
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(load(c.picture), pictures[std::size_t(c.picture)]);
        EXPECT_EQ(server.requestCount(path(c.picture)), c.requests);
    }
    EXPECT_LE(loader.memoryBytes(), 100u * 1024);
    EXPECT_LE(folderBytes(), 150u * 1024);
}

TEST_F(ImageLoaderBoundsTest, APictureIsWrittenToTheFolderOffTheMainThread) {
    ASSERT_EQ(load(3), pictures[3]);
    const auto files = std::distance(fs::directory_iterator(folder()), fs::directory_iterator());
    EXPECT_EQ(files, 1);
    EXPECT_NE(ImageLoader::lastDiskWriter(), std::thread::id());
    EXPECT_NE(ImageLoader::lastDiskWriter(), std::this_thread::get_id());
}

TEST_F(ImageLoaderBoundsTest, WhatAnEarlierRunLeftIsCountedAndItsOldestFilesGo) {
    loader.setLimits({ImageLoader::Limits{}.memoryBytes, 150 * 1024});
    fs::create_directories(folder());
    // Ten files of 30 kB, written an hour apart, and one left half written by a kill.
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 10; ++i) {
        const fs::path file = folder() / ("old" + std::to_string(i));
        std::ofstream(file, std::ios::binary) << std::string(30 * 1024, char('a' + i));
        fs::last_write_time(file, now - std::chrono::hours(10 - i));
    }
    std::ofstream(folder() / "cut.tmp", std::ios::binary) << std::string(1000, 'x');

    ASSERT_EQ(load(0), pictures[0]);
    EXPECT_LE(folderBytes(), 150u * 1024);
    EXPECT_FALSE(fs::exists(folder() / "cut.tmp"));
    EXPECT_FALSE(fs::exists(folder() / "old0"));
    EXPECT_TRUE(fs::exists(folder() / "old9"));
    // The picture just written is among what stays.
    std::vector<std::string> written;
    for (const auto& f : fs::directory_iterator(folder())) {
        if (!f.path().filename().string().starts_with("old")) written.push_back(f.path().filename().string());
    }
    ASSERT_EQ(written.size(), 1u);
    std::ifstream in(folder() / written[0], std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), pictures[0]);
}

TEST_F(ImageLoaderBoundsTest, APictureOfMorePixelsThanTheDisplayKeepsSmallIsRefused) {
    // A whole 1 x 1 PNG whose header claims another size.
    const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
        0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff,
        0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const auto claiming = [&](std::uint32_t w, std::uint32_t h) {
        std::string bytes(reinterpret_cast<const char*>(png), sizeof png);
        for (int i = 0; i < 4; ++i) {
            bytes[std::size_t(16 + i)] = char(w >> (24 - 8 * i));
            bytes[std::size_t(20 + i)] = char(h >> (24 - 8 * i));
        }
        return bytes;
    };
    for (const auto& [w, h] : {std::pair{4097u, 4096u}, std::pair{8192u, 8192u}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        ASSERT_GT(std::uint64_t(w) * h, ImageLoader::kMaxPixels);
        server.reply("/large.png", testsupport::Reply{200, claiming(w, h), "image/png", {}});
        auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 96, 96});
        std::optional<bool> loaded;
        loader.load(server.base() + "large.png", view, "", ImageLoader::Options::RetryFailed,
                    [&loaded](bool ok) { loaded = ok; });
        env.settle();
        EXPECT_EQ(loaded, std::optional<bool>(false));
        EXPECT_FALSE(view->image());
    }
}

TEST_F(ImageLoaderBoundsTest, AHostThatStallsMidwayFreesItsTransfersForPicturesOfOthers) {
    // As many pictures as go at once from a host that sends their first bytes and no more.
    std::vector<std::shared_ptr<ui::ImageView>> views;
    for (int i = 0; i < int(ImageLoader::kInFlight); ++i) {
        const std::string path = "/stalled" + std::to_string(i) + ".jpg";
        server.reply(path, testsupport::Reply{200, pictures[0], "image/jpeg", {}});
        server.stall(path, 100);
        views.push_back(std::make_shared<ui::ImageView>(ui::Rect{0, 0, 96, 96}));
        loader.load(server.base() + path.substr(1), views.back(), "");
    }
    auto other = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 96, 96});
    loader.load(server.base() + path(5).substr(1), other, "");
    env.settle();
    EXPECT_EQ(server.requestCount(path(5)), 0u);
    // Well within the pictures' time-out, the other picture comes.
    for (int i = 0; i < 3 && !other->image(); ++i) env.advance(ImageLoader::kLowSpeedSeconds);
    ASSERT_TRUE(other->image());
    EXPECT_EQ(other->image()->data(), pictures[5]);
    for (int i = 0; i < int(ImageLoader::kInFlight); ++i) server.release("/stalled" + std::to_string(i) + ".jpg");
}
