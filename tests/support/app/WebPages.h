#pragma once

// Long web pages as the rider reads them: a text of numbered paragraphs, the
// page dragged up through the window until it moves no further, whether a
// paragraph is in sight, and a tap on a link where it is drawn.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/TextUtil.h"
#include "support/AppEnvironment.h"
#include "ui/TextView.h"
#include "ui/ViewSearch.h"
#include "ui/WebView.h"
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

// The rider drags the page up through the window, most of its height each
// time, until it moves no further; returns how many drags moved it.
inline int dragToEnd(AppEnvironment& env, ui::WebView& web) {
    auto text = web.textView();
    ui::Window* window = web.window();
    const ui::Rect r = ui::visibleRectInWindow(web);
    EXPECT_TRUE(window && !r.isEmpty());
    if (!window || r.isEmpty()) return 0;
    int moved = 0;
    for (int i = 0; i < 100; ++i) {
        const double before = text->contentOffset().y;
        window->drag({r.midX(), r.maxY() - 10}, {r.midX(), r.y() + 10});
        env.advance(1);  // the page settles
        if (text->contentOffset().y == before) break;
        ++moved;
    }
    return moved;
}

// Whether the first line of the paragraph that starts with `start` is in
// the rider's sight now: within the page's frame and not covered there.
inline bool paragraphInSight(ui::WebView& web, const std::string& start) {
    auto text = web.textView();
    const std::string& shown = text->text();
    const auto at = shown.find(start);
    if (at == std::string::npos || !web.window()) return false;
    // The caret's line is the paragraph's first line (the view is read-only: nothing draws it).
    text->setSelectedRange({foundation::utf16Length(shown.substr(0, at)), 0});
    const auto [top, bottom] = text->caretLineSpan();
    const double y = text->contentOffset().y;
    if (top < y || bottom > y + text->frame().height()) return false;
    const ui::Point middle = text->convertPointToWindow({text->textRect().x() + 4, (top + bottom) / 2});
    return web.window()->hitTest(middle) == text;
}

// Taps the link to url where the page draws it now (on the line where it
// starts); false when that line is not in sight.
inline bool tapLink(ui::WebView& web, const std::string& url) {
    auto text = web.textView();
    for (const auto& link : text->links()) {
        if (link.url != url) continue;
        text->setSelectedRange({foundation::utf16Length(text->text().substr(0, link.begin)), 0});
        const auto [top, bottom] = text->caretLineSpan();
        const double y = (top + bottom) / 2, shownTop = text->contentOffset().y;
        if (y < shownTop || y > shownTop + text->frame().height()) continue;
        const ui::Rect area = text->textRect();
        for (double x = area.x() + 2; x < area.maxX(); x += 4) {
            if (text->linkAt({x, y}) == std::optional<std::string>(url)) {
                return web.window() && web.window()->tap(text->convertPointToWindow({x, y}));
            }
        }
    }
    return false;
}

}  // namespace testsupport
