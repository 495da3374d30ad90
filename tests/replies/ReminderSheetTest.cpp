// The "到站提醒" alert's dismissal takes away the reminder sheet that lies on
// the window, and nothing else: the plan detail's line buttons, whose tags
// count from the sheet's own 1300, stay.

#include <gtest/gtest.h>

#include "RelayFixture.h"
#include "lines/SXView.h"
#include "lines/SubCateViewController.h"
#include "trip/BusroutesPage.h"
#include "trip/BusroutesPageDetail.h"
#include "ui/AlertView.h"
#include "ui/Application.h"

namespace {

class ReminderSheetTest : public replies::RelayTest {
protected:
    std::shared_ptr<SXView> sheetOnWindow() {
        for (const auto& v : window().subviews()) {
            if (auto sheet = std::dynamic_pointer_cast<SXView>(v)) return sheet;
        }
        return nullptr;
    }
};

TEST_F(ReminderSheetTest, DismissingTheAlertRemovesOnlyTheSheet) {
    harness.launchToHome();
    openPage("BusroutesPage");
    auto plans = harness.topAs<BusroutesPage>();
    ASSERT_TRUE(plans && plans->tableview()->numberOfRows(0) > 0);
    ASSERT_TRUE(tap(plans->tableview()->cellForRow({0, 0})));
    slide();
    auto detail = harness.topAs<BusroutesPageDetail>();
    ASSERT_TRUE(detail);
    auto legButton = testsupport::findTag<ui::Button>(*detail->view(), 1300);
    ASSERT_TRUE(legButton);
    const std::string legTitle = legButton->currentTitle();

    // The first leg's line, a reminder at one of its stations, and back to the plan.
    ASSERT_TRUE(tap(legButton));
    slide();
    auto line = harness.topAs<EachBusListPage>();
    ASSERT_TRUE(line && line->infoArray().size() > 3);
    openStation(*line, 3);
    ASSERT_TRUE(line->subVc() && tap(line->subVc()->view()->viewWithTag(34)));
    env.settle();
    ASSERT_TRUE(testsupport::tapText(window(), "打开"));
    ASSERT_TRUE(sheetOnWindow());
    harness.stack()->popViewController(true);
    slide();
    ASSERT_EQ(harness.top(), detail);

    // The bus comes: the alert, and the line detail over the plan.
    answerWith("/BusService/Require_BusPosition/",
               testsupport::json(R"({"BusID":"10101","BusName":"柯A10101","ExpInfo":"距站点还有1站"})"));
    env.advance(SXView::kPollSeconds + 1);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "到站提醒");
    ASSERT_TRUE(harness.tapTitle("确定"));
    env.settle();
    EXPECT_FALSE(sheetOnWindow());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    // Back on the plan, its line buttons are all there.
    while (harness.top() != detail && harness.stack()->viewControllers().size() > 1) {
        harness.stack()->popViewController(false);
        env.settle();
    }
    ASSERT_EQ(harness.top(), detail);
    auto again = testsupport::findTag<ui::Button>(*detail->view(), 1300);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->currentTitle(), legTitle);
}

}  // namespace
