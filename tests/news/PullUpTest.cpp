// One pull up asks one page, however far the finger goes on and however soon
// the server answers: the news list and the lost-and-found list, each fed by
// a server that answers at once, as the finger still moves.

#include <gtest/gtest.h>

#include <functional>

#include "NewsFixture.h"

using namespace newstest;
using testsupport::ReceivedRequest;
using testsupport::Reply;

namespace {

class PullUpTest : public NewsTest {};

TEST_F(PullUpTest, OnePullUpAsksOnePage) {
    // Every page holds ten items.
    server().handle(kNewsPath, [](const ReceivedRequest& r) {
        Reply reply;
        reply.body = newsItems(10, 10 * std::stoi(queryOf(r.target)["Index"]) - 9);
        return reply;
    });
    server().handle(kLostPath, [](const ReceivedRequest& r) {
        Reply reply;
        reply.body = lostItems(10, 10 * std::stoi(queryOf(r.target)["Index"]) - 9);
        return reply;
    });
    struct List {
        const char* name;
        const char* path;
        std::function<std::shared_ptr<ui::RefreshTableController>()> open;
    };
    const List lists[] = {
        {"news", kNewsPath, [&] { return openNews(); }},
        {"lost and found", kLostPath, [&] { return openLost(); }},
    };
    for (const auto& list : lists) {
        // How far the finger goes on once a load has started.
        for (const double past : {1.0, 35.0, 100.0, 345.0}) {
            SCOPED_TRACE(std::string(list.name) + " " + std::to_string(past));
            server().clearRequests();
            auto page = list.open();
            ASSERT_TRUE(page);
            auto table = page->tableView();
            ASSERT_EQ(table->numberOfRows(0), 10);
            testsupport::pullUpSlowly(env, *table, testsupport::travelToLoadMore(*page) + past);
            EXPECT_EQ(askedPages(list.path), (std::vector<std::string>{"1", "2"}));
            EXPECT_EQ(table->numberOfRows(0), 20);
            testsupport::pullUpSlowly(env, *table, testsupport::travelToLoadMore(*page) + past);
            EXPECT_EQ(askedPages(list.path), (std::vector<std::string>{"1", "2", "3"}));
            EXPECT_EQ(table->numberOfRows(0), 30);
            harness.stack()->popViewController(false);
            env.settle();
        }
    }
}

}  // namespace
