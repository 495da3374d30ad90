#pragma once

// The rider's position as the map kit reports it, and the phone's
// location-services switch. A source reports fixes to a weak delegate on the
// main run loop while its updates run; releasing the source ends its reports.
//
// Where the fixes come from: the program configures one position (the rider's
// place in the city), which every running source reports at once and then
// every kReportSeconds; with none configured (the tests) a source reports
// only the fixes that deliverFix hands to every running source.
// Main thread only.

#include <memory>
#include <optional>

#include "foundation/Timer.h"
#include "mapkit/MapPoint.h"

namespace mapkit {

class MBLocationService;

class MBLocationServiceDelegate {
public:
    virtual ~MBLocationServiceDelegate() = default;
    virtual void onLocationUpdated(MBLocationService& source, MapPoint position) = 0;
};

class MBLocationService : public std::enable_shared_from_this<MBLocationService> {
public:
    static constexpr double kReportSeconds = 1.0;

    ~MBLocationService();

    // The phone's switch: on unless set off.
    static bool locationServicesEnabled();
    static void setLocationServicesEnabled(bool on);

    void setDelegate(std::weak_ptr<MBLocationServiceDelegate> delegate) { delegate_ = std::move(delegate); }
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }
    // How many times the updates were stopped (a stop while stopped counts too).
    int stopCount() const { return stops_; }

    // The position every source reports; nothing for none.
    static void setConfiguredPosition(std::optional<MapPoint> position);
    static std::optional<MapPoint> configuredPosition();
    // Hands one fix to every source whose updates run now; each reports it on
    // the main run loop (unless it stopped before then).
    static void deliverFix(MapPoint position);
    // Sources whose updates run now.
    static int runningCount();

    // Switch on, no configured position; for tests.
    static void reset();

private:
    void report(MapPoint position);

    std::weak_ptr<MBLocationServiceDelegate> delegate_;
    bool updating_ = false;
    int stops_ = 0;
    std::shared_ptr<foundation::Timer> timer_;
};

}  // namespace mapkit
