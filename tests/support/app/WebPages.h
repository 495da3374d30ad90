#pragma once

// Web pages as the rider reads them: a text of numbered paragraphs, the text
// a page shows, the page dragged up through the window until it moves no
// further, whether a paragraph is in sight, and a tap on a link where it is
// drawn.

#include <gtest/gtest.h>

#include <string>

#include "support/AppEnvironment.h"
#include "ui/ViewSearch.h"
#include "web/WebPageView.h"
#include "web/WebView.h"
#include "ui/Window.h"

namespace testsupport {

// "第1段" .. "第<count>段" as HTML paragraphs, each a couple of lines long;
// the last one starts with the number "0000-96<count>" to dial.
inline std::string numberedParagraphs(int count) {
    std::string html;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        html += "<p>";
        if (i == count) html += "0000-96" + n + " ";
        html += "第" + n + "段：柯岚公交提醒乘客文明乘车，先下后上，主动为有需要的乘客让座。</p>\n";
    }
    return html;
}

// The text the page has laid out, a line each.
inline std::string shownText(const ui::WebView& web) {
    std::string out;
    for (const auto& line : web.page()->lines()) {
        if (!out.empty()) out += "\n";
        out += line.text;
    }
    return out;
}

// The rider drags the page up through the window, most of its height each
// time, until it moves no further; returns how many drags moved it.
inline int dragToEnd(AppEnvironment& env, ui::WebView& web) {
    auto page = web.page();
    ui::Window* window = web.window();
    const ui::Rect r = ui::visibleRectInWindow(web);
    EXPECT_TRUE(window && !r.isEmpty());
    if (!window || r.isEmpty()) return 0;
    int moved = 0;
    for (int i = 0; i < 200; ++i) {
        const double before = page->contentOffset().y;
        window->drag({r.midX(), r.maxY() - 10}, {r.midX(), r.y() + 10});
        env.advance(1);  // the page settles
        if (page->contentOffset().y == before) break;
        ++moved;
    }
    return moved;
}

// Whether the line of the page that starts with `start` is in the rider's
// sight now: wholly within the page's frame and not covered there.
inline bool paragraphInSight(ui::WebView& web, const std::string& start) {
    auto page = web.page();
    if (!web.window()) return false;
    const ui::Rect sight{page->contentOffset().x, page->contentOffset().y, page->frame().width(),
                         page->frame().height()};
    for (const auto& line : page->lines(sight)) {
        if (line.text.rfind(start, 0) != 0) continue;
        if (line.frame.y() < sight.y() || line.frame.maxY() > sight.maxY()) return false;
        const ui::Point middle = page->convertPointToWindow({line.frame.x() + 4, line.frame.midY()});
        return web.window()->hitTest(middle) == page;
    }
    return false;
}

// Taps the link to url where the page draws it now, on a part of it that
// nothing drawn over the page covers; false when there is none in sight.
inline bool tapLink(ui::WebView& web, const std::string& url) {
    auto page = web.page();
    if (!web.window()) return false;
    const ui::Rect sight{page->contentOffset().x, page->contentOffset().y, page->frame().width(),
                         page->frame().height()};
    for (const auto& link : page->links(sight)) {
        if (link.url != url || link.frame.y() < sight.y() || link.frame.maxY() > sight.maxY()) continue;
        for (double x = link.frame.x() + 2; x < link.frame.maxX(); x += 4) {
            const ui::Point at = page->convertPointToWindow({x, link.frame.midY()});
            if (web.window()->hitTest(at) == page) return web.window()->tap(at);
        }
    }
    return false;
}

}  // namespace testsupport
