// A favourite starred while the disk is full: the rider is told as ever that
// it was kept, the store cannot write it and keeps it pending, and once there
// is room again it is written at the next change, when the app goes to the
// background or when it quits; a restart finds it.
//
// The store's folder is a small file system of the test's own, filled to the
// last byte, in a process of its own (a mount is seen by no other process);
// where no mount can be made there, the process may write no byte to any
// file instead, which fails each write as a full disk does.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#if __has_include(<SDL.h>)
#include <SDL.h>

#include "display/EventTranslator.h"
#endif

#include "NewsFixture.h"
#include "foundation/UserDefaults.h"
#include "shell/PublicMethodStore.h"
#include "ui/Application.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;

bool writeText(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

// This process in a mount namespace of its own: with a user namespace of its
// own where it can take one (while it has a single thread), else, run by
// root, a mount namespace alone.
bool ownMountNamespace() {
    const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        if (!writeText("/proc/self/setgroups", "deny") || !writeText("/proc/self/uid_map", "0 " + uid + " 1") ||
            !writeText("/proc/self/gid_map", "0 " + gid + " 1")) {
            return false;
        }
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The disk under a folder, filled and freed again.
class FullDisk {
public:
    FullDisk(std::string folder, bool mayMount) : folder_(std::move(folder)) {
        mounted_ = mayMount && ::mount("kelanbus-small", folder_.c_str(), "tmpfs", 0, "size=256k,mode=0700") == 0;
        if (!mounted_) {
            ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &limit_);
        }
    }
    ~FullDisk() {
        free();
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    const char* kind() const { return mounted_ ? "a small file system, filled" : "no byte may be written to a file"; }

    // Every write to the folder's files now fails.
    void fill() {
        if (!mounted_) {
            rlimit none = limit_;
            none.rlim_cur = 0;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
            return;
        }
        const int fd = ::open(filler().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(error, ENOSPC);
    }
    void free() {
        if (mounted_) ::unlink(filler().c_str());
        else ::setrlimit(RLIMIT_FSIZE, &limit_);
    }

private:
    std::string filler() const { return folder_ + "/filler"; }
    std::string folder_;
    bool mounted_ = false;
    rlimit limit_{};
};

class FullDiskScenario : public newstest::NewsTest {
public:
    explicit FullDiskScenario(bool mayMount) : mayMount_(mayMount) {}
    void TestBody() override {}

    void run() {
        const fs::path folder = fs::path(env.root()) / "Library" / "Preferences";
        fs::create_directories(folder);
        FullDisk disk(folder.string(), mayMount_);
        std::fprintf(stderr, "the full disk: %s\n", disk.kind());
        SetUp();
        const std::string store = foundation::UserDefaults::standard()->path();
        ASSERT_EQ(fs::path(store).parent_path(), folder);
        auto onDisk = [&](const std::string& id) {
            const Value favourites = foundation::UserDefaults::read(store)["FavouriteNews"];
            for (const auto& news : favourites.arrayItems()) {
                if (news["ID"].description() == id) return true;
            }
            return false;
        };

        server().reply(newstest::kNewsPath, 200, newstest::newsItems(3));
        auto list = openNews();
        ASSERT_TRUE(list);
        auto cell = list->tableView()->cellForRow({0, 0});
        ASSERT_TRUE(cell && testsupport::tap(cell));
        env.advance(kSlide);
        auto pager = harness.topAs<AdvertisingDetail>();
        ASSERT_TRUE(pager);

        struct Round {
            const char* name;
            const char* id;     // the item shown
            const char* toast;  // what the rider is told
            bool favourite;     // after the tap
            std::function<void()> writes;
        };
        auto& application = ui::Application::shared();
        const Round rounds[] = {
            {"going to the background", "n1", "收藏成功", true, [&] { minimiseAndRestore(); }},
            // The next page, built as it comes into view, is marked read.
            {"the next change", "n1", "取消收藏成功", false, [&] { swipeToNext(*pager); }},
            {"quitting", "n2", "收藏成功", true, [&] { application.terminate(); }},
        };
        for (const auto& round : rounds) {
            SCOPED_TRACE(round.name);
            clearToasts();
            ASSERT_EQ(pager->contentDict()["ID"].description(), round.id);
            const bool before = onDisk(round.id);
            disk.fill();
            chooseFavourite(*pager);
            EXPECT_EQ(toasts(), std::vector<std::string>{round.toast});
            EXPECT_EQ(PublicMethod::isFavouriteNews(round.id), round.favourite);
            EXPECT_EQ(onDisk(round.id), before);
            EXPECT_TRUE(env.logged("the settings store was not saved"));
            disk.free();
            round.writes();
            EXPECT_EQ(onDisk(round.id), round.favourite);
        }

        // A restart finds what the rider chose last.
        env.reopenStore();
        EXPECT_FALSE(PublicMethod::isFavouriteNews("n1"));
        EXPECT_TRUE(PublicMethod::isFavouriteNews("n2"));
        TearDown();
    }

private:
    // The rider minimises the program's window and brings it back.
    void minimiseAndRestore() {
#if __has_include(<SDL.h>)
        display::EventTranslator input(harness.app()->window);
        for (Uint8 event : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED,
                            SDL_WINDOWEVENT_FOCUS_GAINED}) {
            SDL_WindowEvent e{};
            e.type = SDL_WINDOWEVENT;
            e.event = event;
            input.windowEvent(e);
        }
#else
        // A build without SDL has no window: the app's own trip stands in.
        ui::Application::shared().enterBackground();
        ui::Application::shared().enterForeground();
#endif
        env.settle();
    }
    void chooseFavourite(AdvertisingDetail& pager) {
        ASSERT_TRUE(testsupport::tap(pager.popupMenu()->startButton()));
        env.advance(0.5);
        ASSERT_TRUE(testsupport::tap(pager.popupMenu()->item(2)));
        env.advance(0.5);
    }
    void swipeToNext(AdvertisingDetail& pager) {
        const ui::Rect r = pager.pagingView()->convertRectToWindow(pager.pagingView()->bounds());
        const double y = r.y() + r.height() / 2;
        window().drag({r.maxX() - 30, y}, {r.x() + 30, y}, 8);
        env.advance(1);
    }

    bool mayMount_;
};

// Runs in a process of its own and ends it.
[[noreturn]] void starOnAFullDisk() {
    // Before anything starts a thread.
    const bool mayMount = ownMountNamespace();
    {
        FullDiskScenario scenario(mayMount);
        scenario.run();
    }
    // What failed, where the test that started this process shows it.
    const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result.total_part_count(); ++i) {
        const auto& part = result.GetTestPartResult(i);
        if (part.failed()) std::fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.message());
    }
    std::fflush(stderr);
    std::_Exit(result.Failed() ? 1 : 0);
}

TEST(FullDiskTest, AFavouriteStarredOnAFullDiskIsWrittenOnceThereIsRoom) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(starOnAFullDisk(), ::testing::ExitedWithCode(0), "the full disk: ");
}

}  // namespace
