#pragma once

// The three lists under their tab bar that the bus query page and the trip
// page share: the rider's favourites (tab tag 2), the history (3) and the
// city's adverts (4). The page owns one, fills the first two lists as their
// data source and delegate, and chooses what each list holds.

#include <functional>
#include <memory>
#include <vector>

#include "ui/Geometry.h"

namespace ui {
class Button;
class ImageView;
class TableView;
class TableViewDataSource;
class TableViewDelegate;
class View;
class ViewController;
}  // namespace ui

class AdvertiseTableController;

namespace lines {

struct ListTabs {
    enum Tab { Favourite = 2, History = 3, Adverts = 4 };

    std::shared_ptr<ui::ImageView> underline;  // tag 1, under the chosen tab
    std::shared_ptr<ui::TableView> favourite, history;
    std::shared_ptr<AdvertiseTableController> adverts;  // the city's, a child of the page
    std::shared_ptr<ui::View> advertView;

    // Adds the tab bar (300 x 30 at (10, barY)) and the lists (listFrame;
    // the first shown) to the page's view. A tab tapped slides the underline,
    // shows its list and then calls onTab with the tab.
    void build(const std::shared_ptr<ui::ViewController>& page, double barY, ui::Rect listFrame,
               const std::shared_ptr<ui::TableViewDataSource>& dataSource,
               const std::shared_ptr<ui::TableViewDelegate>& delegate, std::function<void(Tab)> onTab);

    // build for a page that is the two lists' data source and delegate and
    // loads its favourites and its history when their tab is chosen.
    template <class Page>
    void buildFor(const std::shared_ptr<Page>& page, double barY, ui::Rect listFrame) {
        std::weak_ptr<Page> weak = page;
        build(page, barY, listFrame, page, page, [weak](Tab tab) {
            auto p = weak.lock();
            if (!p) return;
            if (tab == Favourite) p->loadFavouriteData();
            if (tab == History) p->loadHistoryData();
        });
    }

    // Shows the tab's list alone.
    void show(Tab tab);
    // Slides the underline under the tab in 0.3 s.
    void slideUnderline(Tab tab);

    // The advert list, for the page's container hooks.
    std::vector<std::shared_ptr<ui::ViewController>> children() const;
};

}  // namespace lines
