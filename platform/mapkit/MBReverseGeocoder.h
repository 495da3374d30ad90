#pragma once

// The map kit's reverse geocoder: turns a map point into a place name. Each
// request gets exactly one answer on the main run loop, to a weak delegate:
// success with the position and the name, or failure.
//
// How answers are made: automatically from the kit's place data of the city
// (the nearest of the stops, named with their street, and the places of the
// place search's data, named as they are; a point farther than kReachMetres
// from all of them has no name and fails), or, for tests, by hand: requests
// wait until answer(), answerAt() or fail() settles them, in whatever order
// the test chooses.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "mapkit/MapPoint.h"

namespace mapkit {

class MBReverseGeocoder;

class MBReverseGeocoderDelegate {
public:
    virtual ~MBReverseGeocoderDelegate() = default;
    virtual void onReverseGeocodeSucceeded(MBReverseGeocoder& geocoder, MapPoint position,
                                           const std::string& name) = 0;
    virtual void onReverseGeocodeFailed(MBReverseGeocoder& geocoder, MapPoint position) = 0;
};

class MBReverseGeocoder : public std::enable_shared_from_this<MBReverseGeocoder> {
public:
    static constexpr double kReachMetres = 3000;

    enum class Answering { Automatic, ByHand };

    void setMode(int mode) { mode_ = mode; }
    int mode() const { return mode_; }
    void setDelegate(std::weak_ptr<MBReverseGeocoderDelegate> delegate) { delegate_ = std::move(delegate); }

    // Asks for the place name at position.
    void reverseGeocode(MapPoint position);

    // The name the place data gives a point, or nothing.
    static std::optional<std::string> placeName(MapPoint position);

    static void setAnswering(Answering answering);
    struct Pending {
        std::uint64_t id;
        MapPoint position;
    };
    // Requests waiting for a hand-made answer, oldest first.
    static std::vector<Pending> pending();
    // Settles one waiting request; false when there is none with that id.
    // The answer reaches the delegate on the main run loop.
    static bool answer(std::uint64_t id, const std::string& name);
    // The same, answering with another point than the one asked (as the kit
    // does when it names the nearest place it knows).
    static bool answerAt(std::uint64_t id, MapPoint position, const std::string& name);
    static bool fail(std::uint64_t id);

    // Automatic answers, nothing waiting; for tests.
    static void reset();

    // Hands an answer to the delegate (the kit calls it on the main run loop).
    void deliverAnswer(MapPoint position, std::optional<std::string> name);

private:
    int mode_ = 0;
    std::weak_ptr<MBReverseGeocoderDelegate> delegate_;
};

}  // namespace mapkit
