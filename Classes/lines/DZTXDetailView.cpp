/*
 * Lays out the route panel from one line's record and passes its button taps to the delegate. Each
 * setview call clears every subview and rebuilds the whole content, keeping the record and the
 * section number as text. btnPressed later reads the tapped button's title and hands fields of
 * that kept record, or the section text, to the matching delegate method. The panel's height
 * depends on how many forecasts the record holds.
 */
#include "lines/DZTXDetailView.h"

#include "foundation/Format.h"
#include "foundation/Log.h"
#include "lines/LineRecords.h"
#include "shell/AppDelegate.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/Window.h"

using foundation::Value;
using lines::idText;

namespace {

const ui::Color kGrey = ui::Color::rgb255(68, 68, 68);

}  // namespace

void DZTXDetailView::setview(const Value& record, int section) {
    foundation::log(foundation::replyForLog(record.description()));
    // A record that is not a dictionary is kept as an empty dictionary, so the field lookups in
    // btnPressed read from a dictionary either way.
    eachDictInfo_ = record.isDictionary() ? record : Value::dictionary();
    sectionStr_ = foundation::format("%d", section);
    setBackgroundColor(ui::Color::white());
    // Removing everything first lets the board call setview again on the same view without
    // stacking old labels and buttons.
    removeAllSubviews();

    auto image = [&](const std::string& name, ui::Rect frame) {
        auto iv = std::make_shared<ui::ImageView>(frame);
        iv->setImageNamed(name);
        addSubview(iv);
        return iv;
    };
    auto label = [&](const std::string& text, ui::Rect frame, double size) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setText(text);
        l->setFont(ui::Font::system(size));
        l->setTextColor(kGrey);
        l->setBackgroundColor(ui::Color::clear());
        addSubview(l);
        return l;
    };

    auto background = image("daliebiao_bg.png", {0, -12, 320, 140});

    if (record.isDictionary()) {
        const Value& second = eachDictInfo_["FirtLastShiftInfo2"];
        // With a second shift text, both texts are shown on one line, separated by spaces; without
        // it, only the first is shown.
        const std::string shift =
            second.isNil() || second.isNull()
                ? idText(eachDictInfo_["FirtLastShiftInfo"])
                : foundation::format("%@                   %@", idText(eachDictInfo_["FirtLastShiftInfo"]),
                                     idText(second));
        label(shift, {25, 0, 290, 30}, 12);
    }

    const Value::Array forecasts =
        eachDictInfo_["RealtimeInfoList"].isArray() ? eachDictInfo_["RealtimeInfoList"].arrayItems() : Value::Array{};
    auto forecastLines = [&](const Value& f, double positionY, double busY) {
        image("icon_position.png", {20, positionY, 20, 20});
        label(foundation::format("%@(%@)", idText(f["ArriveStaName"]), idText(f["ForeCastInfo1"])),
              {50, positionY, 250, 20}, 13);
        image("icon_bus.png", {20, busY, 20, 20});
        label(idText(f["BusName"]), {50, busY, 100, 20}, 13);
        image("icon_pai.png", {150, busY, 20, 20});
        label(idText(f["ForeCastInfo2"]), {180, busY, 140, 20}, 13);
    };
    // Only exactly two forecasts get the two-block layout; one forecast, or three or more, show
    // just the first.
    const bool two = forecasts.size() == 2;
    if (forecasts.empty()) {
        auto ended = label("当日运营已结束", {0, 10, 320, 80}, 14);
        ended->setTextAlignment(ui::TextAlignment::Center);
    } else if (two) {
        forecastLines(forecasts[0], 30, 70);
        forecastLines(forecasts[1], 110, 150);
        image("detail_line.png", {0, 175, 250, 2});
    } else {
        forecastLines(forecasts[0], 40, 70);
    }

    // The height comes from lines::panelHeight of the forecast count; the frame keeps its origin
    // and width.
    const double height = lines::panelHeight(forecasts.size());
    const ui::Rect f = frame();
    setFrame({f.origin.x, f.origin.y, f.width(), height});

    // The spinner the board put on the window when the section opened.
    if (auto app = AppDelegate::shared(); app && app->window) ui::ProgressOverlay::hideIn(app->window);

    static const char* titles[] = {"到站提醒", "查看路线", "刷新"};
    static const char* icons[] = {"naozhong1.png", "ditu1.png", "shuaxin1.png"};
    // In the two-forecast layout the buttons go below the second block, at 184; otherwise they go
    // at 104.
    const double buttonY = two ? 184 : 104;
    // The button actions hold this view weakly, so buttons that the view owns do not keep it
    // alive.
    std::weak_ptr<DZTXDetailView> weak = std::static_pointer_cast<DZTXDetailView>(shared_from_this());
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_shared<ui::Button>(ui::Rect{10.0 + 100 * i, buttonY, 90, 30});
        b->setTitle(titles[i]);
        b->setBackgroundImage("beijing1.png", ui::StateNormal);
        b->setTitleColor(kGrey);
        b->setFont(ui::Font::system(11));
        b->setTitleEdgeInsets({0, 30, 0, 0});
        b->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& c) {
            if (auto self = weak.lock()) self->btnPressed(static_cast<ui::Button&>(c));
        });
        addSubview(b);
        image(icons[i], {14.0 + 100 * i, buttonY + 4, 22, 22});
    }

    // The background is resized only now that the height is known, so that it covers from 6 above
    // the top down to the new bottom.
    background->setFrame({0, -6, 320, height + 6});
    image("detail_line.png", {0, 26, 250, 2});
    image("detail_line.png", {0, 95, 250, 2});
}

void DZTXDetailView::btnPressed(ui::Button& sender) {
    // Buttons are told apart only by their current title, so a title in setview's table must match
    // its comparison here.
    const std::string title = sender.currentTitle();
    foundation::log(title);
    auto d = delegate.lock();
    if (!d) return;
    if (title == "到站提醒") {
        d->daoZhanTiXing(idText(eachDictInfo_["RouteID"]), idText(eachDictInfo_["RouteName"]),
                         idText(eachDictInfo_["StationID"]));
    } else if (title == "查看路线") {
        d->ChaKanXianLu(idText(eachDictInfo_["RouteID"]), idText(eachDictInfo_["StationName"]),
                        idText(eachDictInfo_["StationID"]), idText(eachDictInfo_["RouteName"]));
    } else if (title == "刷新") {
        foundation::log(sectionStr_);
        // Refresh passes the section as the decimal text formatted in setview.
        d->shuaXin(sectionStr_);
    }
}
