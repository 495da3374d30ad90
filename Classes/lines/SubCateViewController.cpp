/*
 * Builds the station panel from the forecasts the line detail supplies. viewDidLoad copies at most
 * two of them, lays out one block per forecast or the 当日运营已结束 label, sizes the view by their
 * count, and adds the five tagged buttons along its foot. The favourite and reminder buttons are
 * handled here; the others go to the line detail, held weakly in cateVC. The reminder itself lives
 * in an SXView on the app window and in the "Alert" record, which isArriveAlert reads to colour
 * button 34 and which arriveAlertChanged re-reads when the sheet reports back.
 */
#include "lines/SubCateViewController.h"

#include "foundation/Format.h"
#include "lines/EachBusListPage.h"
#include "lines/LineRecords.h"
#include "shell/AppDelegate.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodStore.h"
#include "ui/BlockAlertView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using foundation::Value;
using lines::idText;

namespace {

// The grey used by every label of the panel.
const ui::Color kText = ui::Color::white(68.0 / 255);

// Null when there is no app delegate or it has no window; callers then skip hiding the overlay or
// opening the reminder sheet.
std::shared_ptr<ui::Window> appWindow() {
    if (auto app = AppDelegate::shared(); app && app->window) return app->window;
    return nullptr;
}

}  // namespace

SubCateViewController::Forecasts SubCateViewController::Forecasts::of(Value reply) {
    Forecasts f;
    // Anything but an array whose first element holds a RealtimeInfoList array gives count 0 and
    // no forecasts.
    if (!reply.isArray() || reply.empty() || !reply[0]["RealtimeInfoList"].isArray()) return f;
    Value::Array& list = reply.mutableArray()[0].mutableDictionary()["RealtimeInfoList"].mutableArray();
    f.count = list.size();
    // count is the full list size, but only the first two entries are moved out: a list of five
    // gives count 5 and two entries.
    for (std::size_t i = 0; i < list.size() && i < 2; ++i) f.firstTwo.push_back(std::move(list[i]));
    return f;
}

std::string SubCateViewController::stationID() const { return idText(subCates["StationID"]); }

void SubCateViewController::viewDidLoad() {
    auto v = view();
    v->setBackgroundColor(ui::Color::white());
    auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 320, 140});
    background->setImageNamed("xinxibeijing.png");
    v->addSubview(background);

    // Without sub_forecasts the count stays 0 and the panel shows the label.
    if (sub_forecasts) {
        forecasts_ = sub_forecasts->firstTwo;
        forecastCount_ = sub_forecasts->count;
    }
    const std::size_t n = forecastCount_;
    if (n == 0) {
        auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 80});
        label->setText("当日运营已结束");
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::system(14));
        label->setTextColor(kText);
        v->addSubview(label);
    } else if (n == 1) {
        // Tags 1000, 1001 and 1002 tell toImageAction which forecast a picture belongs to. The
        // second block is drawn 80 points lower, under the divider at y 90.
        addForecastBlock(forecasts_[0], 0, 1000);
    } else if (n == 2) {
        addForecastBlock(forecasts_[0], 0, 1001);
        auto line = std::make_shared<ui::ImageView>(ui::Rect{0, 90, 320, 1});
        line->setImageNamed("list_line.png");
        v->addSubview(line);
        addForecastBlock(forecasts_[1], 80, 1002);
    }
    // The height depends on n, so the buttons and the background are placed only after it is
    // known.
    const double height = lines::panelHeight(n);
    const ui::Rect frame = v->frame();
    v->setFrame({frame.origin.x, frame.origin.y, 320, height});

    // Any progress overlay on the app window is hidden once the panel is built.
    if (auto window = appWindow()) ui::ProgressOverlay::hideIn(window);

    auto page = cateVC.lock();
    const std::string pageSegmentID = page ? page->segmentID() : std::string();
    // Without the line detail, the favourite check uses an empty segment and the panel's own
    // routeID.
    const std::string pageRouteID = page ? page->routeID() : routeID;
    auto self = sharedAs<SubCateViewController>();
    // Stored as "StationName||StationID" under dianzizhanpai.
    PublicMethod::setObject(foundation::format("%@||%@", idText(subCates["StationName"]), stationID()),
                            "dianzizhanpai");
    static const char* titles[] = {"电子站牌", "收藏本站", "刷新", "到站提醒", "附近"};
    for (int i = 0; i < 5; ++i) {
        // The buttons sit side by side, 64 points wide, along the foot: i = 3 gives tag 34 at x
        // 192, y height − 37.
        auto b = std::make_shared<ui::Button>(ui::Rect{64.0 * i, height - 37, 64, 37});
        const int tag = 31 + i;
        b->setTag(tag);
        b->setTitle(titles[i]);
        b->setBackgroundImage(foundation::format("gj_info_btn%d.png", i + 1), ui::StateNormal);
        b->setBackgroundImage(foundation::format("gj_info_btn%d_h.png", i + 1), ui::StateHighlighted);
        b->setTitleColor(ui::Color::rgb255(82, 85, 104));
        b->setFont(ui::Font::system(10));
        b->setContentEdgeInsets({2, 15, 0, 0});
        // 32 and 34 go to this panel; the others go to the line detail and stay inert if it is
        // already gone.
        if (tag == 32 || tag == 34) {
            b->addTarget(self, &SubCateViewController::subCateBtnAction, ui::ControlEvent::TouchUpInside);
        } else if (page) {
            b->addTarget(page, &EachBusListPage::subCateBtnAction, ui::ControlEvent::TouchUpInside);
        }
        if (tag == 32 && PublicMethod::isFavouriteRouteStation(pageRouteID, pageSegmentID, stationID())) {
            b->setBackgroundImage("gj_info_btn2_red.png", ui::StateNormal);
        }
        if (tag == 34 && isArriveAlert(routeID, stationID())) {
            b->setBackgroundImage("gj_info_btn4_red.png", ui::StateNormal);
            b->setBackgroundImage("gj_info_btn4_red_h.png", ui::StateHighlighted);
        }
        v->addSubview(b);
    }
    // The background is stretched from 6 points above the top to the final height.
    background->setFrame({0, -6, 320, height + 6});
}

// d shifts the whole block down; the second forecast uses 80.
void SubCateViewController::addForecastBlock(const Value& forecast, double d, int pictureTag) {
    auto v = view();
    auto image = [&](const char* name, ui::Rect frame) {
        auto iv = std::make_shared<ui::ImageView>(frame);
        iv->setImageNamed(name);
        v->addSubview(iv);
    };
    auto label = [&](const std::string& text, ui::Rect frame) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setText(text);
        l->setFont(ui::Font::system(13));
        l->setTextColor(kText);
        l->setBackgroundColor(ui::Color::clear());
        v->addSubview(l);
    };
    image("icon_position.png", {20, 20 + d, 20, 20});
    label(foundation::format("%@(%@)", idText(forecast["ArriveStaName"]), idText(forecast["ForeCastInfo1"])),
          {50, 20 + d, 250, 20});
    image("icon_bus.png", {20, 60 + d, 20, 20});
    label(idText(forecast["BusName"]), {50, 60 + d, 100, 20});
    image("icon_pai.png", {150, 60 + d, 20, 20});
    auto picture = std::make_shared<ui::Button>(ui::Rect{120, 59 + d, 20, 20});
    picture->setTag(pictureTag);
    picture->setBackgroundImage("icon_tobig.png");
    picture->addTarget(sharedAs<SubCateViewController>(), &SubCateViewController::toImageAction,
                       ui::ControlEvent::TouchUpInside);
    v->addSubview(picture);
    label(idText(forecast["ForeCastInfo2"]), {180, 60 + d, 140, 20});
}

void SubCateViewController::subCateBtnAction(ui::Button& sender) {
    // Both handled buttons need the line detail's route and segment, so taps are ignored once it
    // is gone.
    auto page = cateVC.lock();
    if (!page) return;
    const std::string name = idText(subCates["StationName"]);
    if (sender.tag() == 32) {
        if (PublicMethod::isFavouriteRouteStation(page->routeID(), page->segmentID(), stationID())) {
            PublicMethod::deleteFavouriteRouteStation(page->routeID(), page->segmentID(), stationID());
            sender.setBackgroundImage("gj_info_btn2.png", ui::StateNormal);
            PublicMethod::setAlertInfo("取消收藏成功", *view());
        } else {
            PublicMethod::saveFavouriteRouteStation(page->routeID(), page->routeName(), page->segmentID(),
                                                    page->segmentName(), stationID(), name);
            sender.setBackgroundImage("gj_info_btn2_red.png", ui::StateNormal);
            PublicMethod::setAlertInfo("收藏成功", *view());
        }
        return;
    }
    if (sender.tag() != 34) return;
    const std::string routeName = page->routeName();
    // With no reminder set, the sheet opens directly. Otherwise the user is asked first, because
    // "Alert" holds only one route and station.
    if (PublicMethod::getObjectForKey("Alert").isNil()) {
        showStationAlert(routeID, routeName, stationID());
        return;
    }
    // The block holds the panel weakly and routeName by value. If the panel has gone, the old
    // sheet is still stopped and "Alert" removed; only the new sheet is skipped.
    std::weak_ptr<SubCateViewController> weak = sharedAs<SubCateViewController>();
    auto alert = std::make_shared<ui::BlockAlertView>(
        "温馨提示", "您是否关闭已设置的到站提醒", "是",
        [weak, routeName] {
            auto self = weak.lock();
            if (auto window = appWindow()) {
                if (auto sheet = std::dynamic_pointer_cast<SXView>(window->viewWithTag(SXView::kTag))) {
                    sheet->stop();
                    sheet->removeFromSuperview();
                }
            }
            PublicMethod::removeObjectForKey("Alert");
            if (self) self->showStationAlert(self->routeID, routeName, self->stationID());
        },
        "取消", nullptr);
    alert->show();
}

void SubCateViewController::showStationAlert(const std::string& route, const std::string& routeName,
                                             const std::string& station) {
    auto window = appWindow();
    if (!window) return;
    // The sheet spans the screen height. SXView::show replaces any earlier sheet, and the sheet
    // keeps the panel as its delegate until it goes.
    auto sheet = std::make_shared<SXView>(ui::Rect{0, 0, 320, ui::Screen::main().bounds().height()});
    sheet->delegate = sharedAs<SubCateViewController>();
    sheet->RouteID = route;
    sheet->RouteName = routeName;
    sheet->StationID = station;
    SXView::show(sheet, *window);
}

bool SubCateViewController::isArriveAlert(const std::string& route, const std::string& station) {
    const Value alert = PublicMethod::getObjectForKey("Alert");
    // With no reminder set, or a non-dictionary under "Alert", no station counts as reminded.
    if (!alert.isDictionary()) return false;
    return idText(alert["RouteID"]) == route && idText(alert["StationID"]) == station;
}

void SubCateViewController::arriveAlertChanged() {
    // The sheet can report back while the panel's view is not loaded; there is then nothing to
    // recolour.
    if (!isViewLoaded()) return;
    auto b = view()->viewWithTag<ui::Button>(34);
    if (!b) return;
    const bool on = isArriveAlert(routeID, stationID());
    b->setBackgroundImage(on ? "gj_info_btn4_red.png" : "gj_info_btn4.png", ui::StateNormal);
    b->setBackgroundImage(on ? "gj_info_btn4_red_h.png" : "gj_info_btn4_h.png", ui::StateHighlighted);
}

void SubCateViewController::toImageAction(ui::Button& sender) {
    // Tag 1002 selects the second forecast and 1000 or 1001 the first; the size check covers a
    // panel holding fewer forecasts.
    const std::size_t index = sender.tag() == 1002 ? 1 : 0;
    if (index >= forecasts_.size()) return;
    const Value& forecast = forecasts_[index];
    auto page = cateVC.lock();
    // The segment is empty once the line detail is gone.
    if (auto d = delegate.lock()) d->lookImageActionWithDic(forecast, page ? page->segmentID() : std::string());
}
