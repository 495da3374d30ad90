#pragma once

// The kit's offline map files ("base.pvf", "jiangsu.pvf" and the kit's own
// copies of them): the features of the city map that map views draw beneath
// their lines and markers. A file is read whole and checked whole; one that
// is cut short, changed or not of this format is refused, never half read.
//
// Layout, every number little-endian:
//   header, 48 bytes
//      0  8  "KLMAPPVF"
//      8  2  format version: 1
//     10  2  layer: 1 the country's base map, 2 a province's detail
//     12  4  number of names
//     16  4  number of features
//     20  4  payload length: the bytes after the header, the whole rest of the file
//     24  4  CRC-32 (as zlib computes it) of the payload
//     28 16  bounds: least x, least y, greatest x, greatest y (signed map units);
//            every point of the file lies within them
//     44  4  CRC-32 of header bytes 0-43
//   payload
//     the names, each: 2 bytes length (1-256), UTF-8 text without NUL
//     the features, each: 1 byte kind, 1 byte least zoom level, 1 byte greatest
//       zoom level (0-20, the least not above the greatest), 1 byte 0, 4 bytes
//       name (1 + index into the names; 0: none), 4 bytes number of points,
//       then the points, 4 bytes x and 4 bytes y each (map units)
// Areas are rings of at least 3 points (the last joins the first), lines have
// at least 2 points, labels exactly 1.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapkit/MapPoint.h"

namespace mapkit {

enum class MBMapFeatureKind : std::uint8_t {
    // Areas
    Urban = 1,   // a city's built-up area, seen from afar
    Water = 2,   // a lake
    Park = 3,    // a park, woods, a wetland
    Square = 4,  // a paved square
    // Lines
    Boundary = 16,    // a province's border
    River = 17,       // a river
    Expressway = 18,  // a road between cities
    MajorRoad = 19,   // a city's avenue
    Street = 20,      // a city street
    Stream = 21,      // a creek
    // Labels
    PlaceLabel = 32,  // a city's name where it lies
};

enum class MBMapShape { Area, Line, Label };
// Nothing for a byte that names no kind.
std::optional<MBMapShape> mbMapShapeOf(std::uint8_t kind);

struct MBMapFeature {
    MBMapFeatureKind kind = MBMapFeatureKind::Street;
    std::uint8_t minZoom = 0;
    std::uint8_t maxZoom = 20;
    std::string name;  // "" for none
    std::vector<MapPoint> points;

    bool shownAt(double zoom) const { return zoom >= minZoom && zoom < maxZoom + 1.0; }
    bool operator==(const MBMapFeature&) const = default;
};

struct MBMapLayer {
    static constexpr std::uint16_t kBase = 1;
    static constexpr std::uint16_t kProvince = 2;

    std::uint16_t layer = kBase;
    MBMapBounds bounds;
    std::vector<MBMapFeature> features;
};

namespace MBMapFile {

constexpr std::uint16_t kVersion = 1;
constexpr std::size_t kHeaderSize = 48;
constexpr std::size_t kMaxNameBytes = 256;

// The file of a layer. Its names are stored once each, its bounds are those
// of its points. Throws std::invalid_argument for what the format cannot
// hold (a feature's points against its shape, a name too long or not UTF-8,
// zoom levels out of order, too many features or points).
std::string encode(std::uint16_t layer, const std::vector<MBMapFeature>& features);

// The layer a file holds; nothing, with the reason in *why, when the bytes
// are not a whole, intact file of this format.
std::optional<MBMapLayer> decode(std::string_view bytes, std::string* why = nullptr);

}  // namespace MBMapFile

}  // namespace mapkit
