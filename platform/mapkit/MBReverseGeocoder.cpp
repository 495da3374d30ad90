/*
 * Answers reverse-geocode requests from a compiled-in table of stops and from MBPoiQuery's place
 * lookup, and always delivers the answer through the main run loop. Each request is filed under a
 * fresh id in a shared waiting map. In automatic mode it is settled at once; otherwise it waits
 * for answer, answerAt or fail. settle removes the entry before posting, so each id is answered at
 * most once, and delivery happens only if the geocoder still exists.
 */
#include "mapkit/MBReverseGeocoder.h"

#include <cmath>
#include <map>

#include "foundation/Dispatch.h"
#include "mapkit/MBPoiQuery.h"

namespace mapkit {

namespace {

struct Place {
    const char* stop;
    const char* street;  // "" when the operator names no street
    std::int32_t x, y;
};

// The stops of the city with the street each stands on.
const Place kPlaces[] = {
#include "MBPlaceData.inc"
};

struct Waiting {
    MapPoint position;
    std::weak_ptr<MBReverseGeocoder> geocoder;
};

struct State {
    MBReverseGeocoder::Answering answering = MBReverseGeocoder::Answering::Automatic;
    std::map<std::uint64_t, Waiting> waiting;
    std::uint64_t next = 1;
};

State& state() {
    static State s;
    return s;
}

double metresBetween(MapPoint a, MapPoint b) {
    constexpr double kMetresPerUnit = 1.1132;  // 0.00001 degree of latitude
    // The latitude is the mean of the two points, and the east-west difference shrinks by its
    // cosine. At the equator, points 100 units apart are 111.32 m apart; at 60 degrees latitude,
    // an east-west gap of 100 units is half that.
    const double lat = (a.y + b.y) / 2.0 / MapPoint::kUnitsPerDegree * M_PI / 180;
    const double dx = (double(a.x) - b.x) * kMetresPerUnit * std::cos(lat);
    const double dy = (double(a.y) - b.y) * kMetresPerUnit;
    return std::hypot(dx, dy);
}

// The entry is erased before the answer is posted, so settling the same id a second time returns
// false.
bool settle(std::uint64_t id, std::optional<std::string> name, std::optional<MapPoint> at = std::nullopt) {
    auto& waiting = state().waiting;
    auto it = waiting.find(id);
    if (it == waiting.end()) return false;
    const Waiting w = it->second;
    waiting.erase(it);
    const MapPoint position = at.value_or(w.position);
    foundation::dispatchMain([w, name, position] {
        // A geocoder destroyed before the main loop runs this task gets nothing, and neither does
        // its delegate.
        if (auto g = w.geocoder.lock()) g->deliverAnswer(position, name);
    });
    return true;
}

}  // namespace

void MBReverseGeocoder::reverseGeocode(MapPoint position) {
    auto& s = state();
    const std::uint64_t id = s.next++;
    // weak_from_this is empty when no shared_ptr owns the geocoder, so in that case its answers
    // are never delivered.
    s.waiting[id] = {position, weak_from_this()};
    // In ByHand mode the request stays in the map until it is settled or reset clears it.
    if (s.answering == Answering::Automatic) settle(id, placeName(position));
}

void MBReverseGeocoder::deliverAnswer(MapPoint position, std::optional<std::string> name) {
    auto d = delegate_.lock();
    if (!d) return;
    if (name) {
        d->onReverseGeocodeSucceeded(*this, position, *name);
    } else {
        d->onReverseGeocodeFailed(*this, position);
    }
}

std::optional<std::string> MBReverseGeocoder::placeName(MapPoint position) {
    const Place* nearest = nullptr;
    // Starting at kReachMetres keeps stops beyond reach out. Because the test is <=, the later
    // stop in the table wins a tie.
    double best = kReachMetres;
    for (const auto& p : kPlaces) {
        const double d = metresBetween(position, MapPoint{p.x, p.y});
        if (d <= best) {
            best = d;
            nearest = &p;
        }
    }
    // A place of the place data nearer than every stop names the point itself.
    if (auto place = MBPoiQuery::nearestPlace(position, best)) {
        // With no stop in reach, any place the search returns is used; otherwise the place must be
        // strictly nearer than the stop.
        if (!nearest || double(place->distance) < best) return place->name;
    }
    if (!nearest) return std::nullopt;
    // The name is built from the stop's street (if any) and a space, then the stop name, then a
    // fixed suffix.
    std::string name = nearest->street;
    if (!name.empty()) name += " ";
    return name + nearest->stop + "附近";
}

void MBReverseGeocoder::setAnswering(Answering answering) { state().answering = answering; }

std::vector<MBReverseGeocoder::Pending> MBReverseGeocoder::pending() {
    std::vector<Pending> out;
    for (const auto& [id, w] : state().waiting) out.push_back({id, w.position});
    return out;
}

bool MBReverseGeocoder::answer(std::uint64_t id, const std::string& name) { return settle(id, name); }
bool MBReverseGeocoder::answerAt(std::uint64_t id, MapPoint position, const std::string& name) {
    return settle(id, name, position);
}
bool MBReverseGeocoder::fail(std::uint64_t id) { return settle(id, std::nullopt); }

void MBReverseGeocoder::reset() {
    state().answering = Answering::Automatic;
    // Clearing the map does not withdraw answers already posted to the main run loop.
    state().waiting.clear();
}

}  // namespace mapkit
