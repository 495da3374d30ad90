#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "Program.h"
#include "foundation/UserDefaults.h"
#include "net/Json.h"
#include "shell/AppConfig.h"
#include "shell/FirstPageViewController.h"
#include "shell/PublicMethodStore.h"
#include "support/AppEnvironment.h"
#include "support/Files.h"
#include "support/LoopbackServer.h"
#include "demo/DemoServer.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace fs = std::filesystem;

TEST(ProgramOptions, CommandLinesAndScripts) {
    std::string error;
    auto o = parseOptions({"--headless", "--root=/tmp/x", "--script=wait:2.5;tapTag:105;tapTitle:设置;type:1路;shot:a.png",
                           "--main-base=http://127.0.0.1:9/"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->root, "/tmp/x");
    ASSERT_EQ(o->script.size(), 5u);
    EXPECT_EQ(o->script[1].kind, ScriptStep::Kind::TapTag);
    EXPECT_EQ(o->script[2].argument, "设置");
    EXPECT_EQ(o->script[4].kind, ScriptStep::Kind::Shot);
    // The configuration sees every argument.
    EXPECT_EQ(o->appArguments.back(), "--main-base=http://127.0.0.1:9/");

    for (const char* bad : {"--script=wait:soon", "--script=tapTag:abc", "--script=jump:1", "--script=shot:",
                            "--script=wait", "--root="}) {
        EXPECT_FALSE(parseOptions({bad}, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

class ProgramTest : public testsupport::AppTest {
protected:
    demo::DemoServer server{demo::CityData::load(KELAN_DEMO_DATA_DIR)};
    void SetUp() override { server.start(); }
    void TearDown() override { AppConfig::reset(); }
};

TEST_F(ProgramTest, AHeadlessRunReachesTheHomePageAndTakesItsScreenshot) {
    const std::string shot = env.root() + "/home.png";
    std::string error;
    auto options = parseOptions({"--headless", "--root=" + env.root() + "/app", "--script=wait:3;tapTag:999",
                                 "--screenshot=" + shot, "--main-base=" + server.base(),
                                 "--advert-base=" + server.base() + "o2o/adService/"},
                                error);
    ASSERT_TRUE(options) << error;
    {
        Program program(*options);
        program.start();
        env.advance(3.0 + 0.5);
        ASSERT_TRUE(program.scriptDone());
        EXPECT_EQ(program.scriptFailures(), 1);  // nothing carries the tag 999

        auto stack = std::dynamic_pointer_cast<ui::NavigationController>(
            program.app()->sideMenu->contentViewController());
        ASSERT_TRUE(stack);
        EXPECT_TRUE(std::dynamic_pointer_cast<FirstPageViewController>(stack->topViewController()));
        // The demo city's routes were kept, and the first news for the news bar.
        const auto routes = net::parseJson(PublicMethod::getObjectForKey("allBusInfo").stringValue());
        ASSERT_TRUE(routes);
        EXPECT_GE((*routes)["RouteList"].count(), 12u);
        EXPECT_EQ(program.app()->aryLastNews.count(), 5u);
        EXPECT_EQ(PublicMethod::getObjectForKey("版本").stringValue(), "YES");
        program.end();
    }
    // A picture of the screen, not a blank one.
    ASSERT_TRUE(fs::exists(shot));
    const std::string png = testsupport::readFile(shot);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_GT(png.size(), 10000u);
    EXPECT_TRUE(fs::is_directory(env.root() + "/app/Library"));
}

// GCC names the thread sanitizer with a macro, clang with a feature test.
#if defined(__SANITIZE_THREAD__)
#define UNDER_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define UNDER_THREAD_SANITIZER 1
#endif
#endif

// Under a limit on file sizes the program's first store write fails rather
// than ending it: the app runs its script to the end and quits as asked, and
// the store keeps what it held.
TEST_F(ProgramTest, AFileSizeLimitFailsTheStoreWriteAndTheAppRunsOn) {
#ifdef UNDER_THREAD_SANITIZER
    // The thread sanitizer's runtime writes a file of its own before main,
    // which no limit that fails the store's write lets through.
    GTEST_SKIP() << "not under the thread sanitizer";
#endif
    const std::string root = env.root() + "/limited";
    const std::string store = foundation::UserDefaults::pathIn(root + "/Library");
    fs::create_directories(fs::path(store).parent_path());
    {
        // A reminder left behind, which the launch removes: a write at once.
        foundation::UserDefaults seeded(store);
        seeded.setObject(foundation::Value::dictionary({{"RouteID", foundation::Value("10")}, {"StationID", foundation::Value("3")}}), "Alert");
        seeded.setObject(foundation::Value("60"), "RefreshInterval");
        ASSERT_TRUE(seeded.synchronize());
    }
    const std::string before = testsupport::readFile(store);
    ASSERT_FALSE(before.empty());

    std::vector<std::string> args{KELAN_PROGRAM, "--headless", "--root=" + root, "--script=wait:0",
                                  "--main-base=" + server.base(), "--advert-base=" + server.base() + "o2o/adService/"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child starts as a shell would start it: the signal at its
        // default, whatever this test process set, and no byte may be written.
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit none{0, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &none);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testsupport::readFile(store), before);
    EXPECT_EQ(foundation::UserDefaults::read(store)["RefreshInterval"].stringValue(), "60");
}

// The signals that ask the program to end (SIGTERM: the desktop logging out;
// SIGINT: Ctrl-C; SIGHUP: its terminal closed) end it as closing its window
// does: the app hears that it will terminate, what the store holds is saved,
// and it exits with 0. Here each comes while the store's writer thread writes
// the route list of megabytes that the start-up received: the list is on
// disk, whole, and no file the store does not name is left beside it.
TEST_F(ProgramTest, ASignalToEndSavesTheTextBeingWrittenAndExitsAsClosingTheWindow) {
    std::string routes = "{\"RouteList\":[";
    for (int i = 1; routes.size() < (6 << 20); ++i) {
        routes += "{\"RouteID\":\"" + std::to_string(i) + "\",\"RouteName\":\"" + std::to_string(i) + "路\"},";
    }
    routes.back() = ']';
    routes += "}";
    testsupport::LoopbackServer operatorServer;
    operatorServer.reply("/BusService/Require_AllRouteData/", 200, routes);
    operatorServer.handleOthers([](const testsupport::ReceivedRequest&) { return testsupport::Reply{404, "", "text/plain", {}}; });

    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string root = env.root() + "/signal-" + std::to_string(signal);
        const std::string store = foundation::UserDefaults::pathIn(root + "/Library");
        const fs::path folder = fs::path(store).parent_path();
        fs::create_directories(folder);
        // Told when the writer thread makes its value file.
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE), 0);

        const std::string output = root + "/output.txt";
        std::vector<std::string> args{KELAN_PROGRAM, "--headless", "--root=" + root, "--script=wait:600",
                                      "--main-base=" + operatorServer.base(), "--advert-base=" + operatorServer.base()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Started as a shell starts it: the signals at their defaults.
            for (int s : {SIGTERM, SIGINT, SIGHUP}) ::signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        bool writing = false;
        int status = 0;
        bool exited = false;
        const auto start = std::chrono::steady_clock::now();
        while (!writing && !exited && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) {
            pollfd ready{watch, POLLIN, 0};
            ::poll(&ready, 1, 200);
            alignas(inotify_event) char events[4096];
            for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
                for (char* p = events; p < events + n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(p);
                    writing |= e->len > 0 && std::string(e->name).find(".value-") != std::string::npos;
                    p += sizeof(inotify_event) + e->len;
                }
            }
            exited = ::waitpid(child, &status, WNOHANG) == child;
        }
        ::close(watch);
        ASSERT_FALSE(exited) << testsupport::readFile(output);
        if (!writing) ::kill(child, SIGKILL);
        ASSERT_TRUE(writing) << "the route list was never written";
        ASSERT_EQ(::kill(child, signal), 0);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << testsupport::readFile(output);

        EXPECT_EQ(foundation::UserDefaults::read(store)["allBusInfo"].stringValue(), routes);
        std::vector<std::string> beside;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path() != fs::path(store)) beside.push_back(e.path().filename().string());
        }
        ASSERT_EQ(beside.size(), 1u) << beside.front();
        EXPECT_TRUE(beside[0].starts_with("kelanbus.store.value-")) << beside[0];
    }
}
