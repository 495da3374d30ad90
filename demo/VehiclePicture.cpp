// "Query_GetPic": the address of a picture of how full a vehicle is, as the
// forecasts' picture buttons ask for it. The operator's cameras are stood in
// for by three pictures (room, filling up, crowded); which one a bus shows
// changes every five minutes and is heavier in the rush hours.

#include <cstdint>

#include "BusService.h"

namespace demo {

namespace {

// 1 room, 2 filling up, 3 crowded.
int crowding(const std::string& vehicle, LocalTime now) {
    return busyLevel(std::uint64_t(std::stoull(vehicle)), now, 300, 6, 9, 2, 5);
}

}  // namespace

Reply BusService::vehiclePicture(const Request& r) {
    // The reply is a JSON text of the address with its slashes escaped, the
    // way the operator writes it; the app strips the escapes and the quotes.
    // A vehicle that the line does not run has no picture: an empty text.
    Reply none = jsonReply(Json(""));
    const Line* line = findLine(r.query);
    const auto busId = required(r.query, "Busid");
    if (!line) return none;
    for (std::size_t d = 0; d < line->directions.size(); ++d) {
        const Schedule s(data_, *line, d);
        if (!s.vehicleOf(busId)) continue;
        std::string address;
        for (char c : url("/pictures/bus-view-" + std::to_string(crowding(busId, r.now)) + ".jpg")) {
            if (c == '/') address += '\\';
            address += c;
        }
        return Reply{200, "\"" + address + "\""};
    }
    return none;
}

}  // namespace demo
