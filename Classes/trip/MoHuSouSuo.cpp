#include "trip/MoHuSouSuo.h"

#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "net/Json.h"
#include "shell/PublicMethodChrome.h"
#include "shell/PublicMethodRequests.h"
#include "shell/URLEncoding.h"
#include "trip/LuMapMoHuCell.h"
#include "ui/Screen.h"

using foundation::Value;

namespace {

// A record's field as the row shows it: text as it is, a number written out,
// anything else (null, missing) empty.
std::string fieldText(const Value& record, const char* key) {
    const Value& v = record[key];
    if (v.isText()) return v.stringValue();
    if (v.isNull() || v.isArray() || v.isDictionary()) return std::string();
    return v.description();
}

}  // namespace

MoHuSouSuo::~MoHuSouSuo() {
    if (formRequest_) {
        formRequest_->clearCallbacks();
        formRequest_->cancel();
    }
}

std::string MoHuSouSuo::requestURL(const std::string& stationName) {
    return foundation::format("%@StationName=%@", PublicMethod::getGongJiaoListInfoByZhanDianName(),
                              URLEncodedString(stationName));
}

void MoHuSouSuo::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    SearchArray_.clear();
    const double height = ui::Screen::main().bounds().height();
    SearchTableview_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, height - 162}, ui::TableStyle::Plain);
    SearchTableview_->setBackgroundColor(ui::Color::clear());
    SearchTableview_->setSeparatorStyle(ui::SeparatorStyle::None);
    SearchTableview_->setClipsToBounds(true);
    auto self = sharedAs<MoHuSouSuo>();
    SearchTableview_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    SearchTableview_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(SearchTableview_);

    std::weak_ptr<MoHuSouSuo> weak = self;
    foundation::dispatchMain([weak] {
        auto page = weak.lock();
        if (page && !page->isClosed()) page->seachTableviewing();
    });
}

void MoHuSouSuo::seachTableviewing() {
    if (formRequest_) {
        formRequest_->clearCallbacks();
        formRequest_->cancel();
    }
    formRequest_ = net::HttpRequest::make(requestURL(StationName_));
    formRequest_->setTimeout(5);
    std::weak_ptr<MoHuSouSuo> weak = sharedAs<MoHuSouSuo>();
    formRequest_->setOnFinish([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFinished(r);
    });
    formRequest_->setOnFailure([weak](net::HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFailed(r);
    });
    formRequest_->startSynchronous();
}

void MoHuSouSuo::requestFinished(net::HttpRequest& request) {
    const auto reply = request.takeResponseJson();
    if (!reply) return;
    Value::Array stations = net::records(*reply);
    if (stations.empty()) return;
    SearchArray_ = std::move(stations);
    SearchTableview_->reloadData();
}

void MoHuSouSuo::requestFailed(net::HttpRequest&) { PublicMethod::setAlertInfo("网络连接不畅", *view()); }

int MoHuSouSuo::numberOfRows(ui::TableView&, int) { return int(SearchArray_.size()); }

double MoHuSouSuo::heightForRow(ui::TableView&, ui::IndexPath) { return LuMapMoHuCell::kHeight; }

std::shared_ptr<ui::TableViewCell> MoHuSouSuo::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<LuMapMoHuCell>(table.dequeueReusableCell(kReuseIdentifier));
    if (!cell) cell = std::make_shared<LuMapMoHuCell>(kReuseIdentifier);
    if (std::size_t(ip.row) < SearchArray_.size()) {
        const Value& record = SearchArray_[std::size_t(ip.row)];
        cell->setStation(fieldText(record, "StationName"), fieldText(record, "StationMemo"));
    }
    return cell;
}

void MoHuSouSuo::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    if (ip.row < 0 || std::size_t(ip.row) >= SearchArray_.size()) return;
    // A copy: the container closes this page while it hands the record on.
    const Value station = SearchArray_[std::size_t(ip.row)];
    if (auto d = delegate_.lock()) d->setPoiToField(station, numuber_);
}
