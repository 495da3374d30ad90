/*
 * Turns what a window shows into a foundation::Value tree that a script or test can read. viewTree
 * walks the views depth-first, appending one flat node per view, with its nesting depth, to a
 * single array. addContent then adds what each view shows by testing the view against each known
 * type in turn. Tables, web pages and maps get their own helpers. The shown pages come from the
 * navigation stack and any chain of presented pages, and a keyboard entry is added only while keys
 * are on show. All coordinates pass through number, so the output keeps at most two decimals.
 */
#include "display/ViewTreeDump.h"

#include <unordered_set>
#include <cmath>
#include <cstdio>

#include "foundation/TypeName.h"
#include "mapkit/MBCityMap.h"
#include "mapkit/MBMapView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/PageControl.h"
#include "ui/PickerSheet.h"
#include "ui/PickerView.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewSearch.h"
#include "web/WebPageView.h"
#include "web/WebView.h"

namespace display {

namespace {

using foundation::Value;

// Whole points read as integers; others keep two decimals.
Value number(double d) {
    // NaN and infinities become 0, so the output always holds a plain number.
    if (!std::isfinite(d)) return Value(0);
    // Rounds to hundredths, for example 12.345 gives 1234.5, then 1235, then 12.35, and 3.999
    // gives 4. The 1e15 bound keeps the integer cast within int64 range.
    const double r = std::round(d * 100) / 100;
    if (r == std::floor(r) && std::fabs(r) < 1e15) return Value(static_cast<std::int64_t>(r));
    return Value(r);
}

Value rect(const ui::Rect& r) {
    return Value::array({number(r.x()), number(r.y()), number(r.width()), number(r.height())});
}

Value pair(double a, double b) { return Value::array({number(a), number(b)}); }

// Eight uppercase hex digits, zero-padded: 0xFF0000 gives "0x00FF0000". Ten characters and the NUL
// fit in buf.
std::string hex(std::uint32_t word) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", word);
    return buf;
}

Value pageNode(const ui::ViewController& vc) {
    Value page = Value::dictionary({{"class", foundation::className(vc)}});
    std::string title = vc.title();
    // The title falls back in order: the controller's own title, then its navigation item's title,
    // then the first shown text of the title view.
    if (title.empty()) title = vc.navigationItem().title;
    // A page with a title view of its own (a logo label) shows its text there.
    if (const auto& titleView = vc.navigationItem().titleView; title.empty() && titleView) {
        const auto texts = ui::shownTexts(*titleView);
        if (!texts.empty()) title = texts.front();
    }
    page.set("title", title);
    return page;
}

Value pages(const ui::Window& window) {
    Value out = Value::array();
    std::shared_ptr<ui::ViewController> top;
    // The stack is listed from root to top. Without a shown stack, the root controller stands
    // alone.
    if (auto stack = ui::shownNavigationStack(window)) {
        for (const auto& vc : stack->viewControllers()) out.append(pageNode(*vc));
        top = stack->topViewController();
    } else if (auto root = window.rootViewController()) {
        out.append(pageNode(*root));
        top = root;
    }
    // A page presented over the stack is what the rider sees on top.
    for (int guard = 0; top && top->presentedViewController() && guard < 16; ++guard) {
        top = top->presentedViewController();
        Value page = pageNode(*top);
        page.set("presented", true);
        out.append(page);
    }
    // The last entry gets the top mark: the deepest presented page if there is one, otherwise the
    // stack's top.
    if (out.count() > 0) out.mutableArray().back().set("top", true);
    return out;
}

void addTable(const ui::TableView& table, Value& node) {
    Value counts = Value::array();
    // rowCounts covers every row of every section, while rows below lists only the cells that are
    // visible.
    for (int s = 0; s < table.numberOfSections(); ++s) counts.append(table.numberOfRows(s));
    node.set("rowCounts", counts);
    Value rows = Value::array();
    for (const auto& ip : table.indexPathsForVisibleRows()) {
        auto cell = table.cellForRow(ip);
        // A visible index path without a cell, or with a cell clipped out of the window, is left
        // out.
        if (!cell || ui::visibleRectInWindow(*cell).isEmpty()) continue;
        Value texts = Value::array();
        for (const auto& t : ui::shownTexts(*cell)) texts.append(t);
        rows.append(Value::dictionary({{"section", ip.section}, {"row", ip.row}, {"texts", texts}}));
    }
    node.set("rows", rows);
}

void addMap(const mapkit::MBMapView& map, Value& node) {
    node.set("zoom", number(map.zoomLevel()));
    // The world center is written unrounded, unlike zoom and heading.
    node.set("center", Value::array({map.worldCenter().x, map.worldCenter().y}));
    if (map.heading() != 0) node.set("heading", number(map.heading()));
    // The source name comes from MBCityMap::current(), not from this map view.
    node.set("cityMap", mapkit::MBCityMap::sourceName(mapkit::MBCityMap::current()->source()));
    Value markers = Value::array();
    for (const auto& a : map.annotationsInDrawOrder()) {
        Value m = Value::dictionary({{"icon", a->iconId()},
                                     {"position", Value::array({a->position().x, a->position().y})},
                                     {"frame", rect(map.convertRectToWindow(map.iconFrame(*a)))}});
        if (!a->title().empty()) m.set("title", a->title());
        if (!a->subTitle().empty()) m.set("subtitle", a->subTitle());
        if (a->isCalloutShown()) m.set("callout", true);
        if (!a->iconText().empty()) m.set("text", a->iconText());
        if (a->tag() != 0) m.set("tag", a->tag());
        markers.append(m);
    }
    node.set("markers", markers);
    Value lines = Value::array();
    const auto& sight = map.overlaysInSight();
    // A set of the overlays in sight, so each line below is looked up once instead of by scanning
    // the list.
    const std::unordered_set<const mapkit::MBPolylineOverlay*> inSight(sight.begin(), sight.end());
    for (const auto& o : map.overlays()) {
        Value l = Value::dictionary({{"points", o->points().size()},
                                     {"closed", o->isClosed()},
                                     {"style", o->strokeStyle()},
                                     {"width", number(o->width())},
                                     {"color", hex(o->color())}});
        if (!o->points().empty()) {
            l.set("from", Value::array({o->points().front().x, o->points().front().y}));
            l.set("to", Value::array({o->points().back().x, o->points().back().y}));
        }
        if (o->tag() != 0) l.set("tag", o->tag());
        // pieces appears only when a line is split into more than one piece.
        if (o->pieceCount() > 1) l.set("pieces", o->pieceCount());
        // A line whose bounds lie out of sight is not drawn.
        if (!inSight.count(o.get())) l.set("drawn", false);
        lines.append(l);
    }
    node.set("polylines", lines);
}

// The laid-out page in sight: its lines of text, pictures and links, framed in the window.
void addWebPage(const web::WebPageView& page, Value& node) {
    // The part of the page in sight: the scroll offset as its origin, with the view's own size.
    const ui::Rect sight{page.contentOffset().x, page.contentOffset().y, page.frame().width(), page.frame().height()};
    Value texts = Value::array();
    for (const auto& line : page.lines(sight)) {
        texts.append(Value::dictionary({{"text", line.text}, {"frame", rect(page.convertRectToWindow(line.frame))}}));
    }
    Value pictures = Value::array();
    for (const auto& picture : page.pictures(sight)) {
        pictures.append(Value::dictionary({{"url", picture.text}, {"frame", rect(page.convertRectToWindow(picture.frame))}}));
    }
    Value links = Value::array();
    for (const auto& link : page.links(sight)) {
        links.append(Value::dictionary({{"url", link.url}, {"frame", rect(page.convertRectToWindow(link.frame))}}));
    }
    // pieces is [laid-out pieces, the page's pieceCount()].
    node.set("pieces", Value::array({Value(std::int64_t(page.laidOut().size())), Value(std::int64_t(page.pieceCount()))}));
    node.set("texts", texts);
    node.set("pictures", pictures);
    node.set("links", links);
}

// What the view shows of its own (its subviews have nodes of their own).
void addContent(const ui::View& v, Value& node) {
    // The type tests form no else-chain, so a view matching several types gets keys from each. A
    // later match overwrites a key set by an earlier one, such as "text".
    if (auto l = dynamic_cast<const ui::Label*>(&v)) node.set("text", l->text());
    if (auto b = dynamic_cast<const ui::Button*>(&v)) {
        if (!b->currentTitle().empty()) node.set("title", b->currentTitle());
        if (!b->currentImageName().empty()) node.set("image", b->currentImageName());
        if (!b->currentBackgroundImageName().empty()) node.set("backgroundImage", b->currentBackgroundImageName());
    }
    // Only the states that differ from the default are written: enabled=false and selected=true.
    if (auto c = dynamic_cast<const ui::Control*>(&v)) {
        if (!c->isEnabled()) node.set("enabled", false);
        if (c->isSelected()) node.set("selected", true);
    }
    // A text view: the lines in sight (a page of the web view may hold megabytes).
    if (auto t = dynamic_cast<const ui::TextView*>(&v)) node.set("text", t->textInSight());
    if (auto f = dynamic_cast<const ui::TextField*>(&v)) {
        node.set("text", f->text());
        if (!f->placeholder().empty()) node.set("placeholder", f->placeholder());
        if (!f->backgroundImageName().empty()) node.set("backgroundImage", f->backgroundImageName());
    }
    if (auto i = dynamic_cast<const ui::ImageView*>(&v)) {
        // A named image reports its name. An unnamed one reports its picture's size in points
        // instead.
        if (!i->imageName().empty()) {
            node.set("image", i->imageName());
            // A name the resources do not hold shows nothing.
            if (!i->image()) node.set("imageMissing", true);
        } else if (auto picture = i->image()) {
            node.set("picture", pair(picture->size().width, picture->size().height));
        }
    }
    if (auto s = dynamic_cast<const ui::Switch*>(&v)) node.set("on", s->isOn());
    if (auto p = dynamic_cast<const ui::PageControl*>(&v)) {
        node.set("page", p->currentPage());
        node.set("pages", p->numberOfPages());
        Value dots = Value::array();
        for (const auto& dot : p->dots()) {
            dots.append(Value::dictionary({{"page", dot.page}, {"frame", rect(v.convertRectToWindow(dot.frame))}}));
        }
        node.set("dots", dots);
    }
    if (auto p = dynamic_cast<const ui::ProgressView*>(&v)) node.set("progress", number(p->progress()));
    if (auto w = dynamic_cast<const ui::WebView*>(&v)) {
        if (!w->url().empty()) node.set("url", w->url());
        if (!w->content().empty()) node.set("contentBytes", w->content().size());
    }
    if (auto p = dynamic_cast<const ui::PickerView*>(&v)) {
        Value titles = Value::array();
        for (int row = 0; row < p->numberOfRows(); ++row) titles.append(p->titleForRow(row));
        node.set("pickerRows", titles);
        node.set("selectedRow", p->selectedRow());
    }
    if (auto w = dynamic_cast<const ui::PickerWheelView*>(&v)) {
        // The text in the band of each wheel.
        Value shown = Value::array();
        for (const auto& column : w->columns()) {
            // A negative selection turns into a huge size_t, fails the range check and yields "".
            const auto row = std::size_t(column.selected);
            shown.append(row < column.rows.size() ? column.rows[row] : std::string());
        }
        node.set("wheelRows", shown);
    }
    if (auto bar = dynamic_cast<const ui::NavigationBar*>(&v)) {
        if (!bar->backgroundImageName().empty()) node.set("backgroundImage", bar->backgroundImageName());
    }
    if (auto s = dynamic_cast<const ui::ScrollView*>(&v)) {
        node.set("contentOffset", pair(s->contentOffset().x, s->contentOffset().y));
        node.set("contentSize", pair(s->contentSize().width, s->contentSize().height));
    }
    if (auto t = dynamic_cast<const ui::TableView*>(&v)) addTable(*t, node);
    if (auto page = dynamic_cast<const web::WebPageView*>(&v)) addWebPage(*page, node);
    if (auto m = dynamic_cast<const mapkit::MBMapView*>(&v)) addMap(*m, node);
}

void walk(const ui::View& v, int depth, bool parentShown, Value& out) {
    // Shown-ness is inherited: a hidden or zero-alpha ancestor marks the whole subtree unshown,
    // even if the children themselves are visible.
    const bool shown = parentShown && !v.isHidden() && v.alpha() > 0;
    Value node = Value::dictionary({{"class", foundation::className(v)},
                                    {"depth", depth},
                                    {"tag", v.tag()},
                                    {"frame", rect(v.convertRectToWindow(v.bounds()))},
                                    {"hidden", v.isHidden()},
                                    {"alpha", number(v.alpha())}});
    // shown and offScreen are written only when they are false and true, so ordinary nodes stay
    // small.
    if (!shown) node.set("shown", false);
    if (ui::visibleRectInWindow(v).isEmpty()) node.set("offScreen", true);
    addContent(v, node);
    out.append(std::move(node));
    // Parent before children, in subview order: the array follows drawing order, and depth gives
    // the nesting.
    for (const auto& sub : v.subviews()) walk(*sub, depth + 1, shown, out);
}

// The keys of the keyboard on show, where they are drawn.
Value keyboardNode(const ui::Window& window) {
    // With no keys, the nil Value returned makes viewTree leave out the keyboard key.
    const auto keys = ui::Keyboard::keys(window);
    if (keys.empty()) return Value();
    const char* layouts[] = {"letters", "digits", "numberPad"};
    Value list = Value::array();
    for (const auto& k : keys) list.append(Value::dictionary({{"label", k.label}, {"frame", rect(k.frame)}}));
    // The layout's enum value indexes the three names in order.
    Value node = Value::dictionary({{"layout", layouts[static_cast<int>(ui::Keyboard::layout(window))]},
                                    {"frame", rect(ui::Keyboard::band(window.bounds()))},
                                    {"keys", list}});
    if (ui::Keyboard::isShifted()) node.set("shifted", true);
    return node;
}

}  // namespace

// The window itself is node 0 at depth 0, and its ancestors count as shown.
foundation::Value viewTree(const ui::Window& window) {
    Value views = Value::array();
    walk(window, 0, true, views);
    Value tree = Value::dictionary({{"window", pair(window.bounds().width(), window.bounds().height())},
                                    {"pages", pages(window)},
                                    {"views", views}});
    if (Value keyboard = keyboardNode(window); !keyboard.isNil()) tree.set("keyboard", keyboard);
    return tree;
}

}  // namespace display
