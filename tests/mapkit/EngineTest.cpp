/*
 * Checks the shared map engine and navigation session: the engine's ready report to its delegate,
 * the folders it names for data, its view of which offline files exist, and the session's
 * parameters and junction-view request. The engine delivers readiness through the main loop, so
 * each test sets a delegate and lets the environment settle before reading results. Delegates are
 * not kept alive by the engine or session: once their last owner lets go they hear nothing, and
 * the engine's delegate() reads null.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/AppFolders.h"
#include "mapkit/MBEngine.h"
#include "mapkit/MBExpandView.h"
#include "mapkit/MBNaviSession.h"
#include "support/AppEnvironment.h"

using namespace mapkit;

namespace {

class EngineTest : public testsupport::AppTest {
protected:
    // Resets on both sides, so no delegate, ready flag or queued report carries from one test into
    // the next.
    void SetUp() override { MBEngine::reset(); }
    void TearDown() override { MBEngine::reset(); }
};

struct CountingEngineDelegate : MBEngineDelegate {
    // Counts reports, so a test can see one arrive, not arrive, or repeat.
    int readyCalls = 0;
    void engineDidBecomeReady() override { ++readyCalls; }
};

struct RecordingNaviDelegate : MBNaviSessionDelegate {
    int requests = 0;
    // What the app answers: the junction view on, at the phone's width.
    void naviSessionExpandViewShow() override {
        ++requests;
        MBExpandView::setEnable(true);
        MBExpandView::setViewWidth(320, 200);
    }
};

}  // namespace

TEST_F(EngineTest, ReadyArrivesOnTheMainLoopOncePerDelegateSet) {
    auto& engine = MBEngine::sharedEngine();
    // The same object comes back on every call.
    EXPECT_EQ(&engine, &MBEngine::sharedEngine());
    auto delegate = std::make_shared<CountingEngineDelegate>();

    engine.setDelegate(delegate);
    EXPECT_EQ(delegate->readyCalls, 0) << "not from inside setDelegate";
    EXPECT_FALSE(engine.isReady());
    // settle runs the queued main-loop work, which is where the report is delivered.
    env.settle();
    EXPECT_EQ(delegate->readyCalls, 1);
    EXPECT_TRUE(engine.isReady());
    // Sixty more seconds bring no second report: it goes out once per setDelegate and is not
    // repeated.
    env.advance(60);
    EXPECT_EQ(delegate->readyCalls, 1);

    // Setting the same delegate again queues a fresh report.
    engine.setDelegate(delegate);
    env.settle();
    EXPECT_EQ(delegate->readyCalls, 2);
}

TEST_F(EngineTest, OnlyTheLatestDelegateHearsAndAGoneOneIsSkipped) {
    auto& engine = MBEngine::sharedEngine();
    auto first = std::make_shared<CountingEngineDelegate>();
    auto second = std::make_shared<CountingEngineDelegate>();
    // The second setDelegate replaces the first before the report runs, so one report goes out,
    // and only to the second.
    engine.setDelegate(first);
    engine.setDelegate(second);
    env.settle();
    EXPECT_EQ(first->readyCalls, 0);
    EXPECT_EQ(second->readyCalls, 1);

    auto gone = std::make_shared<CountingEngineDelegate>();
    engine.setDelegate(gone);
    // Releases the only owner before the report runs. The engine still becomes ready but has no
    // one to tell.
    gone.reset();
    env.settle();
    EXPECT_TRUE(engine.isReady());
    EXPECT_EQ(engine.delegate(), nullptr);

    engine.setDelegate(first);
    // A reset between setDelegate and settle drops the queued report, the delegate and readiness
    // together.
    MBEngine::reset();
    env.settle();
    EXPECT_EQ(first->readyCalls, 0) << "reset drops the queued report";
    EXPECT_FALSE(engine.isReady());
}

TEST_F(EngineTest, VersionAndFoldersLieBelowTheAppFolders) {
    EXPECT_FALSE(MBEngine::sharedEngine().version().empty());
    // Offline data sits in a fixed subfolder of the library folder and user data somewhere under
    // documents. Both lie under the test environment's root.
    EXPECT_EQ(MBEngine::offlineDataFolder(), foundation::AppFolders::library() + "/MapData/cn");
    EXPECT_EQ(MBEngine::userDataFolder().rfind(foundation::AppFolders::documents() + "/", 0), 0u);
    EXPECT_EQ(MBEngine::offlineDataFolder().rfind(env.root(), 0), 0u);
}

TEST_F(EngineTest, OfflineDataReportsWhichFilesThereAre) {
    namespace fs = std::filesystem;
    const fs::path folder = MBEngine::offlineDataFolder();
    auto& engine = MBEngine::sharedEngine();
    // Status reads {base file present, province file present}, and with no folder both are false.
    EXPECT_EQ(engine.offlineDataStatus(), (MBOfflineDataStatus{false, false})) << "no folder at all";

    fs::create_directories(folder);
    const struct {
        const char* file;
        MBOfflineDataStatus after;
    } steps[] = {
        {"other.pvf", {false, false}},
        {"base.pvf", {true, false}},
        {"jiangsu.pvf", {true, true}},
    };
    for (const auto& step : steps) {
        // The file's contents are not looked at: a one-byte file counts, and a name other than
        // base.pvf or jiangsu.pvf changes nothing.
        std::ofstream(folder / step.file) << "x";
        EXPECT_EQ(engine.offlineDataStatus(), step.after) << step.file;
    }
    // complete() is true once both files are present.
    EXPECT_TRUE(engine.offlineDataStatus().complete());
}

TEST_F(EngineTest, NaviSessionParamsAndTheExpandViewRequest) {
    auto& session = MBNaviSession::sharedInstance();
    // Params start at their defaults and read back exactly what was set.
    EXPECT_EQ(session.params(), MBNaviSessionParams::defaultParams());
    MBNaviSessionParams changed;
    changed.voicePrompts = false;
    changed.rerouteDistance = 80;
    session.setParams(changed);
    EXPECT_EQ(session.params(), changed);
    session.setParams(MBNaviSessionParams::defaultParams());
    EXPECT_EQ(session.params(), MBNaviSessionParams::defaultParams());

    // With no delegate the request goes unanswered and the junction view stays off.
    EXPECT_FALSE(session.simulateExpandViewRequest()) << "no delegate yet";
    EXPECT_FALSE(MBExpandView::isEnabled());

    auto delegate = std::make_shared<RecordingNaviDelegate>();
    session.setDelegate(delegate);
    EXPECT_TRUE(session.simulateExpandViewRequest());
    EXPECT_EQ(delegate->requests, 1);
    EXPECT_TRUE(MBExpandView::isEnabled());
    EXPECT_EQ(MBExpandView::viewSize(), (ui::Size{320, 200}));

    // Once the test lets go of the delegate, it no longer hears, since the session does not keep
    // it alive.
    delegate.reset();
    EXPECT_FALSE(session.simulateExpandViewRequest()) << "a gone delegate hears nothing";

    // An engine reset also turns the junction view off and zeroes its size.
    MBEngine::reset();
    EXPECT_FALSE(MBExpandView::isEnabled());
    EXPECT_EQ(MBExpandView::viewSize(), (ui::Size{0, 0}));
}
