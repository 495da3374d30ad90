/*
 * Runs the station search and lists its answer. viewDidLoad builds the table and posts
 * seachTableviewing to the next pass of the main loop, which sends one synchronous request. The
 * request's row maker turns the reply into records and one height per record. order_ routes the
 * outcome to requestFinished or requestFailed. A non-empty answer replaces SearchArray_ and
 * heights_ together and reloads the table, so the two stay the same length. Replaced arrays are
 * handed to the shared reply reader to be let go, and a tap passes a copy of the chosen record,
 * with numuber_, to the delegate.
 */
#include "trip/MoHuSouSuo.h"

#include <utility>

#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "net/Json.h"
#include "net/ReplyReader.h"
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
    // What is left (a number or a flag) is written out by the value's own description.
    return v.description();
}

// The stations of a reply and their rows' heights, made where it is read.
struct SearchStations {
    Value::Array records;
    std::vector<double> heights;
};

}  // namespace

MoHuSouSuo::~MoHuSouSuo() {
    // Tracked requests are cancelled before the arrays are handed off, so nothing tracked by
    // order_ is left to deliver into them.
    order_.cancelAll();
    auto& reader = net::ReplyReader::shared();
    reader.letGo(std::move(SearchArray_));
    reader.letGo(std::move(heights_));
}

std::string MoHuSouSuo::requestURL(const std::string& stationName) {
    // The base from PublicMethod is joined with no separator of its own, and the text is
    // URL-encoded so spaces and Chinese characters pass intact.
    return foundation::format("%@StationName=%@", PublicMethod::getGongJiaoListInfoByZhanDianName(),
                              URLEncodedString(stationName));
}

void MoHuSouSuo::viewDidLoad() {
    PublicMethod::setBgImage(*view());
    SearchArray_.clear();
    const double height = ui::Screen::main().bounds().height();
    // The width is fixed at 320 and the height is the screen's minus 162, e.g. 568 − 162 = 406 on
    // a 568-point screen.
    SearchTableview_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, height - 162}, ui::TableStyle::Plain);
    SearchTableview_->setBackgroundColor(ui::Color::clear());
    SearchTableview_->setSeparatorStyle(ui::SeparatorStyle::None);
    SearchTableview_->setClipsToBounds(true);
    auto self = sharedAs<MoHuSouSuo>();
    SearchTableview_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    SearchTableview_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(SearchTableview_);

    std::weak_ptr<MoHuSouSuo> weak = self;
    // The search is posted rather than run here, so the blocking request does not hold up the
    // loading of the view. The weak reference and the isClosed check drop it if the page is gone
    // or closed by then.
    foundation::dispatchMain([weak] {
        auto page = weak.lock();
        if (page && !page->isClosed()) page->seachTableviewing();
    });
}

void MoHuSouSuo::seachTableviewing() {
    formRequest_ = net::HttpRequest::make(requestURL(StationName_));
    formRequest_->setTimeout(5);
    // The reply is absent when it could not be read. An absent reply then gives no records and so
    // no heights: one kHeight is made per record.
    formRequest_->setRowMaker([](std::optional<Value> reply) {
        SearchStations stations;
        if (reply) stations.records = net::records(std::move(*reply));
        stations.heights.assign(stations.records.size(), LuMapMoHuCell::kHeight);
        return stations;
    });
    std::weak_ptr<MoHuSouSuo> weak = sharedAs<MoHuSouSuo>();
    order_.track(formRequest_, weak, &MoHuSouSuo::requestFinished, &MoHuSouSuo::requestFailed);
    auto request = formRequest_;  // kept while it runs, whatever the callbacks do
    request->startSynchronous();
}

void MoHuSouSuo::requestFinished(net::HttpRequest& request) {
    // A request without rows gives an empty SearchStations, so a missing or empty reply returns
    // here and the old list stays shown.
    auto stations = request.takeRows<SearchStations>().value_or(SearchStations{});
    if (stations.records.empty()) return;
    auto& reader = net::ReplyReader::shared();
    // std::exchange puts each new array in place and passes the old one to the reader in one step.
    // Both are swapped before the reload, so the table never sees records and heights of different
    // searches.
    reader.letGo(std::exchange(SearchArray_, std::move(stations.records)));
    reader.letGo(std::exchange(heights_, std::move(stations.heights)));
    SearchTableview_->reloadData();
}

void MoHuSouSuo::requestFailed(net::HttpRequest&) { PublicMethod::setAlertInfo("网络连接不畅", *view()); }

int MoHuSouSuo::numberOfRows(ui::TableView&, int) { return int(SearchArray_.size()); }

double MoHuSouSuo::heightForRow(ui::TableView&, ui::IndexPath) { return LuMapMoHuCell::kHeight; }

// The table gets the heights by pointer, so heights_ must live and match SearchArray_ in size
// until the next reload.
const std::vector<double>* MoHuSouSuo::rowHeights(ui::TableView&, int) { return &heights_; }

std::shared_ptr<ui::TableViewCell> MoHuSouSuo::cellForRow(ui::TableView& table, ui::IndexPath ip) {
    auto cell = std::dynamic_pointer_cast<LuMapMoHuCell>(table.dequeueReusableCell(kReuseIdentifier));
    if (!cell) cell = std::make_shared<LuMapMoHuCell>(kReuseIdentifier);
    // A row past the end of the array gets a reused cell left as it was.
    if (std::size_t(ip.row) < SearchArray_.size()) {
        const Value& record = SearchArray_[std::size_t(ip.row)];
        cell->setStation(fieldText(record, "StationName"), fieldText(record, "StationMemo"));
    }
    return cell;
}

void MoHuSouSuo::didSelectRow(ui::TableView& table, ui::IndexPath ip) {
    table.deselectRow(ip, true);
    // A negative row is refused before the size_t cast, which would turn it into a huge index.
    if (ip.row < 0 || std::size_t(ip.row) >= SearchArray_.size()) return;
    // A copy: the container closes this page while it hands the record on.
    const Value station = SearchArray_[std::size_t(ip.row)];
    // If the container is gone the tap only deselects the row.
    if (auto d = delegate_.lock()) d->setPoiToField(station, numuber_);
}
