/*
 * Builds a tab bar of three buttons with a sliding underline, plus three lists stacked in one
 * frame, and keeps only the chosen list visible. build must run first: show, slideUnderline and
 * children rely on the fields it fills. A tap on a tab slides the underline, shows that tab's list
 * and then passes the tab to the caller's callback. The first two lists are table views sharing
 * the page's data source and delegate; the third is the view of an AdvertiseTableController made a
 * child of the page, which children hands out.
 */
#include "lines/ListTabs.h"

#include "info/AdvertiseTableController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace lines {

void ListTabs::build(const std::shared_ptr<ui::ViewController>& page, double barY, ui::Rect listFrame,
                     const std::shared_ptr<ui::TableViewDataSource>& dataSource,
                     const std::shared_ptr<ui::TableViewDelegate>& delegate, std::function<void(Tab)> onTab) {
    auto& root = *page->view();
    auto tabBar = std::make_shared<ui::View>(ui::Rect{10, barY, 300, 30});
    root.addSubview(tabBar);
    underline = std::make_shared<ui::ImageView>(ui::Rect{0, 28, 100, 2});
    underline->setTag(1);
    underline->setImageNamed("btn_bg.png");
    tabBar->addSubview(underline);
    const char* titles[] = {"收藏信息", "历史信息", "本地生活"};
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_shared<ui::Button>(ui::Rect{100.0 * i, 0, 100, 30});
        // Tab(Favourite + i) gives tags 2, 3 and 4 for i = 0, 1 and 2, with the buttons at x 0,
        // 100 and 200.
        const Tab tab = Tab(Favourite + i);
        b->setTag(tab);
        b->setTitle(titles[i]);
        b->setTitleColor(ui::Color::black());
        b->setFont(ui::Font::system(16));
        b->setBackgroundColor(ui::Color::clear());
        // The lists live in the page: nothing is done for a page already gone.
        std::weak_ptr<ui::ViewController> weakPage = page;
        // The action captures this, so it acts on this ListTabs; the weak page only stops it once
        // the page is gone.
        b->addAction(ui::ControlEvent::TouchUpInside, [this, weakPage, tab, onTab](ui::Control&) {
            if (!weakPage.lock()) return;
            slideUnderline(tab);
            show(tab);
            if (onTab) onTab(tab);
        });
        tabBar->addSubview(b);
    }

    // Captures by reference, so it is only called within build.
    auto makeTable = [&](bool hidden) {
        auto t = std::make_shared<ui::TableView>(listFrame, ui::TableStyle::Plain);
        t->setBackgroundColor(ui::Color::clear());
        t->setSeparatorStyle(ui::SeparatorStyle::None);
        t->setClipsToBounds(true);
        t->setDataSource(dataSource);
        t->setTableDelegate(delegate);
        t->setHidden(hidden);
        root.addSubview(t);
        return t;
    };
    // Both tables get the same data source and delegate; only the favourites start visible.
    favourite = makeTable(false);
    history = makeTable(true);

    adverts = std::make_shared<AdvertiseTableController>();
    adverts->setQueryType("City");
    // Makes the advert controller a child of the page, the one children later returns.
    adverts->setParent(page);
    advertView = adverts->view();
    // Like the other two lists it ends at the foot of the page's view, so
    // that its last rows can be reached.
    advertView->setFrame(listFrame);
    advertView->setBackgroundColor(ui::Color::clear());
    advertView->setHidden(true);
    root.addSubview(advertView);
}

void ListTabs::show(Tab tab) {
    // For any of the three tabs exactly one list stays visible.
    favourite->setHidden(tab != Favourite);
    history->setHidden(tab != History);
    advertView->setHidden(tab != Adverts);
}

void ListTabs::slideUnderline(Tab tab) {
    // Matches the button positions: History gives 100, Adverts 200.
    const double x = 100.0 * (tab - Favourite);
    auto line = underline;
    // The lambda holds its own copy of the underline pointer.
    ui::Animation::animate(0.3, [line, x] { line->setFrame({x, 28, 100, 2}); });
}

std::vector<std::shared_ptr<ui::ViewController>> ListTabs::children() const {
    // Empty until build has made the advert controller.
    if (!adverts) return {};
    return {adverts};
}

}  // namespace lines
