/*
 * Writes and reads the kit's map layer file. A fixed header (magic, format version, layer, name
 * and feature counts, payload length and checksum, bounds, and a checksum of the header itself) is
 * followed by a payload of a name table and the features, with all integers little-endian. encode
 * checks every feature with checkFeature, stores each name once and computes bounds before
 * writing. decode checks the header checksum before trusting its fields, then walks the payload
 * with Reader and refuses with a short reason at the first inconsistency.
 */
#include "mapkit/MBMapFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>

#include "foundation/Utf8.h"

namespace mapkit {

// Named, not anonymous: the kit's other files have helpers of the same names.
namespace mapfileformat {

constexpr char kMagic[8] = {'K', 'L', 'M', 'A', 'P', 'P', 'V', 'F'};
constexpr std::uint8_t kMaxZoom = 20;
// The feature head holds the kind, the minimum and maximum zoom, a zero byte, a 4-byte name
// reference and a 4-byte point count.
constexpr std::size_t kFeatureHead = 12;  // kind, zoom levels, 0, name, point count
constexpr std::size_t kPointBytes = 8;
// Far more than a province needs, little enough to read on a phone.
constexpr std::uint64_t kMaxPayload = 64u << 20;

std::uint32_t crc32(std::string_view bytes) {
    // Table-driven checksum taken one byte at a time: the 256-entry table is built once, on first
    // use, and the running value starts as all ones and is inverted at the end.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// ---- Writing

void put16(std::string& out, std::uint16_t v) {
    // Low byte first: 0x1234 is written as 0x34, 0x12.
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

void putPoint(std::string& out, MapPoint p) {
    // Signed coordinates are written as their two's-complement bits and Reader::i32 casts them
    // back, so -1 round-trips through 0xFFFFFFFF.
    put32(out, static_cast<std::uint32_t>(p.x));
    put32(out, static_cast<std::uint32_t>(p.y));
}

void checkFeature(const MBMapFeature& f) {
    const auto shape = mbMapShapeOf(static_cast<std::uint8_t>(f.kind));
    if (!shape) throw std::invalid_argument("map file: unknown feature kind");
    // Areas need at least 3 points, lines at least 2 and a label exactly one; these rules, with
    // the zoom and name rules, match what decode refuses for each feature.
    const std::size_t least = *shape == MBMapShape::Area ? 3 : *shape == MBMapShape::Line ? 2 : 1;
    if (f.points.size() < least || (*shape == MBMapShape::Label && f.points.size() != 1)) {
        throw std::invalid_argument("map file: a feature with too few or too many points: " + f.name);
    }
    if (f.minZoom > f.maxZoom || f.maxZoom > kMaxZoom) throw std::invalid_argument("map file: zoom levels of " + f.name);
    if (f.name.size() > MBMapFile::kMaxNameBytes || !foundation::isValidUtf8(f.name) ||
        f.name.find('\0') != std::string::npos) {
        throw std::invalid_argument("map file: a name that cannot be stored");
    }
}

// ---- Reading

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    // has and left assume at_ never passes the end; u8, u16, u32 and take do no checking, so
    // callers test has or left first.
    bool has(std::size_t n) const { return bytes_.size() - at_ >= n; }
    std::size_t left() const { return bytes_.size() - at_; }
    std::uint8_t u8() { return static_cast<std::uint8_t>(bytes_[at_++]); }
    std::uint16_t u16() {
        const std::uint16_t v = std::uint16_t(u8());
        return std::uint16_t(v | (std::uint16_t(u8()) << 8));
    }
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(u8()) << (8 * i);
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::string_view take(std::size_t n) {
        const auto s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

std::optional<MBMapLayer> refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return std::nullopt;
}

}  // namespace mapfileformat

std::optional<MBMapShape> mbMapShapeOf(std::uint8_t kind) {
    switch (static_cast<MBMapFeatureKind>(kind)) {
    case MBMapFeatureKind::Urban:
    case MBMapFeatureKind::Water:
    case MBMapFeatureKind::Park:
    case MBMapFeatureKind::Square: return MBMapShape::Area;
    case MBMapFeatureKind::Boundary:
    case MBMapFeatureKind::River:
    case MBMapFeatureKind::Expressway:
    case MBMapFeatureKind::MajorRoad:
    case MBMapFeatureKind::Street:
    case MBMapFeatureKind::Stream: return MBMapShape::Line;
    case MBMapFeatureKind::PlaceLabel: return MBMapShape::Label;
    }
    return std::nullopt;
}

namespace MBMapFile {

std::string encode(std::uint16_t layer, const std::vector<MBMapFeature>& features) {
    using namespace mapfileformat;
    std::vector<std::string> names;
    std::map<std::string, std::uint32_t> index;
    MBMapBounds bounds{{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
                       {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()}};
    std::uint64_t points = 0;
    for (const auto& f : features) {
        checkFeature(f);
        // emplace succeeds only on a name's first appearance, so each distinct name is stored
        // once, in first-seen order. For example, features named A, B, A give the table A, B and
        // references 1, 2, 1, with 0 meaning no name.
        if (!f.name.empty() && index.emplace(f.name, std::uint32_t(names.size())).second) names.push_back(f.name);
        for (const auto& p : f.points) {
            bounds.least = {std::min(bounds.least.x, p.x), std::min(bounds.least.y, p.y)};
            bounds.greatest = {std::max(bounds.greatest.x, p.x), std::max(bounds.greatest.y, p.y)};
        }
        points += f.points.size();
    }
    // With no features, the inverted start values would be written; default bounds are written
    // instead.
    if (features.empty()) bounds = {};
    // This estimate comes before any bytes are built: 8 bytes per point and 12 per feature head,
    // without the name table, which the check after building includes.
    if (features.size() > std::numeric_limits<std::uint32_t>::max() / 2 ||
        points * kPointBytes + features.size() * kFeatureHead > kMaxPayload) {
        throw std::invalid_argument("map file: too much for one file");
    }

    std::string payload;
    for (const auto& name : names) {
        put16(payload, std::uint16_t(name.size()));
        payload += name;
    }
    for (const auto& f : features) {
        payload.push_back(char(static_cast<std::uint8_t>(f.kind)));
        payload.push_back(char(f.minZoom));
        payload.push_back(char(f.maxZoom));
        payload.push_back('\0');
        put32(payload, f.name.empty() ? 0 : index.at(f.name) + 1);
        put32(payload, std::uint32_t(f.points.size()));
        for (const auto& p : f.points) putPoint(payload, p);
    }
    if (payload.size() > kMaxPayload) throw std::invalid_argument("map file: too much for one file");

    std::string out(kMagic, sizeof kMagic);
    put16(out, kVersion);
    put16(out, layer);
    put32(out, std::uint32_t(names.size()));
    put32(out, std::uint32_t(features.size()));
    put32(out, std::uint32_t(payload.size()));
    put32(out, crc32(payload));
    putPoint(out, bounds.least);
    putPoint(out, bounds.greatest);
    // The header checksum covers every header byte written before it, so it has to be written
    // last.
    put32(out, crc32(out));
    return out + payload;
}

std::optional<MBMapLayer> decode(std::string_view bytes, std::string* why) {
    using namespace mapfileformat;
    if (bytes.size() < kHeaderSize) return refuse(why, "shorter than its header");
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return refuse(why, "not a map file");
    Reader head(bytes.substr(sizeof kMagic, kHeaderSize - sizeof kMagic));
    const std::uint16_t version = head.u16();
    MBMapLayer out;
    out.layer = head.u16();
    const std::uint32_t nameCount = head.u32();
    const std::uint32_t featureCount = head.u32();
    const std::uint32_t payloadLength = head.u32();
    const std::uint32_t payloadCrc = head.u32();
    out.bounds.least = {head.i32(), head.i32()};
    out.bounds.greatest = {head.i32(), head.i32()};
    const std::uint32_t headerCrc = head.u32();
    // The checksum is tested first, and none of the fields read above is used before it passes, so
    // a damaged header is reported as such and not as a bad version or layer.
    if (crc32(bytes.substr(0, kHeaderSize - 4)) != headerCrc) return refuse(why, "damaged header");
    if (version != kVersion) return refuse(why, "format version " + std::to_string(version));
    if (out.layer != MBMapLayer::kBase && out.layer != MBMapLayer::kProvince) return refuse(why, "unknown layer");
    if (payloadLength > kMaxPayload) return refuse(why, "too large");
    // The payload must be exactly as long as the header says: a file still being written is cut
    // short, and extra bytes are refused too. The subtraction cannot wrap, because the size was
    // checked against the header.
    if (bytes.size() - kHeaderSize < payloadLength) return refuse(why, "cut short");
    if (bytes.size() - kHeaderSize > payloadLength) return refuse(why, "bytes after its end");
    const std::string_view payload = bytes.substr(kHeaderSize);
    if (crc32(payload) != payloadCrc) return refuse(why, "damaged content");
    if (out.bounds.least.x > out.bounds.greatest.x || out.bounds.least.y > out.bounds.greatest.y) {
        return refuse(why, "bounds out of order");
    }

    Reader in(payload);
    // Each name takes at least 3 bytes and each feature its head: counts
    // larger than the payload can hold are refused before anything is kept.
    if (nameCount > in.left() / 3 || featureCount > in.left() / kFeatureHead) return refuse(why, "counts too large");
    std::vector<std::string> names;
    names.reserve(nameCount);
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        if (!in.has(2)) return refuse(why, "names cut short");
        const std::uint16_t length = in.u16();
        // A zero length is refused, which is why each name takes at least 3 bytes.
        if (length == 0 || length > kMaxNameBytes || !in.has(length)) return refuse(why, "a name of a bad length");
        const std::string_view name = in.take(length);
        if (!foundation::isValidUtf8(name) || name.find('\0') != std::string_view::npos) {
            return refuse(why, "a name that is not UTF-8 text");
        }
        names.emplace_back(name);
    }
    out.features.reserve(featureCount);
    for (std::uint32_t i = 0; i < featureCount; ++i) {
        if (!in.has(kFeatureHead)) return refuse(why, "features cut short");
        MBMapFeature f;
        const std::uint8_t kind = in.u8();
        const auto shape = mbMapShapeOf(kind);
        if (!shape) return refuse(why, "unknown feature kind " + std::to_string(kind));
        f.kind = static_cast<MBMapFeatureKind>(kind);
        f.minZoom = in.u8();
        f.maxZoom = in.u8();
        // The fourth head byte must be zero, as encode writes it.
        if (in.u8() != 0 || f.minZoom > f.maxZoom || f.maxZoom > kMaxZoom) return refuse(why, "bad zoom levels");
        const std::uint32_t name = in.u32();
        // References are 1-based, with 0 for no name, so n names allow 0 to n.
        if (name > names.size()) return refuse(why, "a name that is not there");
        if (name > 0) f.name = names[name - 1];
        const std::uint32_t count = in.u32();
        const std::uint32_t least = *shape == MBMapShape::Area ? 3 : *shape == MBMapShape::Line ? 2 : 1;
        if (count < least || (*shape == MBMapShape::Label && count != 1)) return refuse(why, "a feature of bad shape");
        // This is checked before reserve, so a forged count cannot make it allocate more than the
        // remaining payload could hold.
        if (count > in.left() / kPointBytes) return refuse(why, "points cut short");
        f.points.reserve(count);
        for (std::uint32_t k = 0; k < count; ++k) {
            const MapPoint p{in.i32(), in.i32()};
            // Every point must lie within the header's bounds, which encode computes from the same
            // points.
            if (!out.bounds.contains(p)) return refuse(why, "a point outside the bounds");
            f.points.push_back(p);
        }
        out.features.push_back(std::move(f));
    }
    if (in.left() != 0) return refuse(why, "bytes after the last feature");
    return out;
}

}  // namespace MBMapFile

}  // namespace mapkit
