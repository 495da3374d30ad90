// The news page and the app itself ask the same address for the first news
// page (the app each time its window becomes active). Two owners of one
// address are two requests: however their big replies wait to be read, each
// is answered with its own reply.

#include <gtest/gtest.h>

#include <atomic>

#include "NewsFixture.h"
#include "net/ReplyReader.h"
#include "shell/AppDelegate.h"
#include "ui/ProgressOverlay.h"

#if __has_include(<SDL.h>)
#include <SDL.h>

#include "display/EventTranslator.h"
#endif

using namespace newstest;

namespace {

class SharedAddressTest : public NewsTest {
protected:
    std::atomic<int> served{0};

    void SetUp() override {
        NewsTest::SetUp();
        // Each request gets its own items, numbered by the order served,
        // long enough to be read on a reply reader.
        server().handle(kNewsPath, [this](const testsupport::ReceivedRequest&) {
            testsupport::Reply reply;
            reply.body = newsItems(600, 1000 * ++served);
            return reply;
        });
    }
    void TearDown() override {
        net::ReplyReader::shared().holdForTesting(false);
        env.settle();
    }

    // The rider minimises the program's window and brings it back: the app
    // becomes active and asks for the first news page.
    void minimiseAndRestore() {
#if __has_include(<SDL.h>)
        display::EventTranslator input(harness.app()->window);
        for (Uint8 event : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}) {
            SDL_WindowEvent e{};
            e.type = SDL_WINDOWEVENT;
            e.event = event;
            input.windowEvent(e);
        }
#else
        ui::Application::shared().enterBackground();
        ui::Application::shared().enterForeground();
#endif
        env.settle();
    }
};

}  // namespace

TEST_F(SharedAddressTest, ThePageAndTheAppEachGetTheirOwnReply) {
    for (const bool pageFirst : {true, false}) {
        SCOPED_TRACE(pageFirst ? "the page asks first" : "the app asks first");
        harness.stack()->popToRootViewController(false);
        env.settle();
        served = 0;
        server().clearRequests();
        // Both replies have come and wait to be read, side by side.
        net::ReplyReader::shared().holdForTesting(true);
        std::shared_ptr<ZiXunXinXi> page;
        if (pageFirst) page = openNews();
        minimiseAndRestore();
        if (!pageFirst) page = openNews();
        ASSERT_TRUE(page);
        ASSERT_EQ(targets(kNewsPath),
                  std::vector<std::string>(2, "/BusService/Query_ByNewInfoPartNP/?Index=1"));
        EXPECT_TRUE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
        net::ReplyReader::shared().holdForTesting(false);
        env.settle();

        // The page shows its reply, and can load more.
        const int pageReply = pageFirst ? 1 : 2;
        EXPECT_FALSE(page->view()->viewWithTag(ui::ProgressOverlay::kTag));
        ASSERT_EQ(page->items.count(), 600u);
        EXPECT_EQ(page->items[std::size_t(0)]["ID"].stringValue(), "n" + std::to_string(1000 * pageReply));
        EXPECT_TRUE(page->canLoadMore());
        // The news bar has the app's own reply.
        const auto& news = AppDelegate::shared()->aryLastNews;
        ASSERT_EQ(news.count(), 5u);
        EXPECT_EQ(news[std::size_t(0)]["ID"].stringValue(), "n" + std::to_string(1000 * (3 - pageReply)));
    }
}
