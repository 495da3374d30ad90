#pragma once

// One advert of the advert service: a JSON object of the "data" array of its
// replies, held whole. The app reads "title", "imgurl", "price", "tel",
// "address", "adid", "longitude", "latitude" and "type".
//
// What a rider can do with an advert, from a list row or the detail page:
// call it (after a confirming alert) and ask for a route to it; both are
// counted at the advert service with a location, "1" for a city-wide list
// and "2" for a station's list. Every action works on its own copy of the
// advert, so a reply that replaces the list meanwhile changes nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "net/HttpRequest.h"

namespace AdvertItem {

// How many adverts a list page holds, and how long each request may take.
constexpr int kPageSize = 5;
constexpr double kTimeout = 20;

constexpr const char* kCallTitle = "拨打电话";
constexpr const char* kCallMessage = "您确定要拨打当前的服务电话吗？";
constexpr const char* kNotLocated = "请您先进入地图开启定位";
constexpr const char* kMyPlace = "我的位置";

// The "%@" text of a field; a missing or JSON-null field reads "".
std::string field(const foundation::Value& item, const char* key);

// The number to dial: the first number of "tel", that is its first run of
// characters a phone dials (digits, "+", "*", "#", "-", ",", ";"), through
// the blanks, brackets and dots that lay it out (which are not dialled) and up
// to any other character; a pause at its end is dropped; "" when there is none.
std::string dialNumber(const foundation::Value& item);

// A coordinate field as a plain number (an optional "-", digits, at most
// one "."); nothing for anything else, which the app treats as no position.
std::optional<std::string> coordinate(const foundation::Value& item, const char* key);

// The click-count URL of the advert ("adid" escaped) at a location "1" or "2".
std::string clickURL(const foundation::Value& item, const std::string& location);

// Sends the click count (asynchronous, 20 s). Nobody hears its reply or its
// failure, so it may outlive its sender. Returns the running request.
std::shared_ptr<net::HttpRequest> countClick(const foundation::Value& item, const std::string& location);

// Called with each click count an action sends, so that its sender can hold it.
using ClickSent = std::function<void(std::shared_ptr<net::HttpRequest>)>;

// The call button: the alert "拨打电话"; "确定" dials the advert's number
// (when it has one) and counts the click, "取消" does nothing.
void confirmCall(const foundation::Value& item, const std::string& location, ClickSent sent = {});

// The address button: without a position only the click is counted; with
// the rider not yet located the toast "请您先进入地图开启定位" shows over the
// side-menu content and nothing is counted; else the plan list from the
// rider ("我的位置") to the advert opens on the side-menu content stack and
// the click is counted.
void openRoute(const foundation::Value& item, const std::string& location, ClickSent sent = {});

}  // namespace AdvertItem
