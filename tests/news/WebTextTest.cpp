// What a web view shows of what it was given: the text of its HTML, with
// nothing fetched, and bytes in another encoding converted even past a bad
// byte.

#include <gtest/gtest.h>

#include "support/AppEnvironment.h"
#include "support/app/WebPages.h"
#include "web/WebView.h"

class WebViewTextTest : public testsupport::AppTest {};

TEST_F(WebViewTextTest, HtmlShowsItsTextAndOtherEncodingsAreConverted) {
    struct Case {
        const char* name;
        std::string bytes, mime, encoding, shown;
    };
    const Case cases[] = {
        {"HTML", "<p>入夏&nbsp;&middot;<img src=\"http://x/a.png\">通知</p><script>alert(1)</script>", "text/html",
         "utf-8", "入夏\u00A0·通知"},
        {"GBK HTML", "<p>\xbf\xc2\xe1\xb0</p>", "text/html", "GBK", "柯岚"},
        // A byte that opens no GBK character: the rest still reads.
        {"GBK with a bad byte", "\xbf\xc2\xff\xe1\xb0", "text/plain", "GBK", "柯\uFFFD岚"},
        {"GBK cut off", "\xbf\xc2\xe1", "text/plain", "GBK", "柯\uFFFD"},
        {"unknown encoding", "abc", "text/plain", "no-such-encoding", "abc"},
        {"a picture", "\x89PNG", "image/png", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto web = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 400});
        web->loadData(c.bytes, c.mime, c.encoding);
        env.settle();  // laid out on the layout worker
        EXPECT_EQ(testsupport::shownText(*web), c.shown);
    }
}
