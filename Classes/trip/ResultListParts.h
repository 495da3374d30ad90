#pragma once

// Pieces that the result lists of the trip and nearby pages share (their
// share choice is PublicMethod::showShareChoice): the numbered share text of
// a list of named places, a distance as a row shows it, the feedback page
// about a search, and taking the map kit's shared place query.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mapkit/MBPoiQuery.h"
#include "ui/ViewController.h"

namespace ResultList {

inline constexpr const char* kNearbyFeedbackPrefix = "#对周边搜索的意见#:";

// lead, then "%d、%@ 地址：%@" for each (name, address), numbered from 1 and
// joined by "；", then "。".
std::string numberedShareText(const std::string& lead,
                              const std::vector<std::pair<std::string, std::string>>& entries);

// Metres as a row shows them: below 1000 "%d米"; from 1000 on kilometres cut
// (not rounded) to two decimals, "1.23公里".
std::string distanceText(std::int64_t metres);

// Pushes the feedback page with the subject prefix onto page's stack.
void pushFeedback(ui::ViewController& page, const std::string& prefix);

// Sets the shared place query up for a page: default parameters, mode 0, the
// page as its delegate.
void takePlaceQuery(const std::shared_ptr<mapkit::MBPoiQueryDelegate>& page);

}  // namespace ResultList
