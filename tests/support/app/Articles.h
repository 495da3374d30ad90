#pragma once

// An article opened as a row of the news list opens it: the news pager on
// one article with this HTML body, and the web view that shows it once the
// page has settled.

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "info/AdvertisingDetail.h"
#include "support/AppEnvironment.h"
#include "support/Screen.h"
#include "support/app/AppHarness.h"
#include "ui/NavigationController.h"
#include "ui/PagingView.h"
#include "web/WebView.h"

namespace testsupport {

inline std::shared_ptr<ui::WebView> openArticle(AppHarness& harness, AppEnvironment& env, const std::string& html,
                                                const std::string& title = "示意图") {
    using foundation::Value;
    const Value items = Value::array({Value::dictionary({{"ID", "a1"},
                                                         {"Title", title},
                                                         {"Content", "正文"},
                                                         {"ContentHtml", html},
                                                         {"RealeaseTime", "2025-06-01 08:00:00"}})});
    auto pager = std::make_shared<AdvertisingDetail>();
    pager->setContentDict(items[0]);
    pager->setInfoArray(items);
    pager->setCurrentIndex(0);
    harness.stack()->pushViewController(pager, true);
    env.advance(ui::ViewController::kTransitionSeconds);
    env.settle();
    auto web = findAll<ui::WebView>(*pager->pagingView()->pageView(0));
    return web.empty() ? nullptr : web[0];
}

}  // namespace testsupport
