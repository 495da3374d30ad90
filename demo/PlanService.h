#pragma once

// The transfer-plan service of the demo server: "bus/getBusBigCity.jsp",
// asked by POST with every parameter in the query, answered in XML from the
// city's own lines.
//
// Stops within about 600 m of the origin and of the destination are where a
// rider may board and alight. A direct plan rides one direction of a line
// from such a boarding stop to a later alighting stop; a one-transfer plan
// changes between two lines at stops of the same name. Each direction (or
// pair of directions) gives its best plan by the sort asked for: "subway" by
// estimated time (the line's hop seconds per stop plus walking at 80 m a
// minute), "nonstop" by legs, then time, "shortWalk" by metres walked, then
// time; at most five plans go out, best first.
//
// A reply holds one "bus" element; each plan is an "item" (line, station,
// distance, detail), a "walkroutes" list (whole metres and the course of
// each walk), a "linedetails" list (lineid and shortname of each leg) and a
// "routelatlons" list (the course of each leg through its stops). No plan:
// a "bus" element without children. A query without a city of 柯岚市 or
// with an origin or destination that is not "longitude,latitude" in decimal
// degrees is refused with 400.

#include "Reply.h"

namespace demo {

Reply transferPlans(const CityData& data, const Query& query);

}  // namespace demo
