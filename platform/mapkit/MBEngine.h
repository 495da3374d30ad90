#pragma once

// The map kit's engine: one per app, started by giving it a delegate at
// launch. It becomes ready asynchronously: every setDelegate queues one ready
// report on the main run loop, so the report comes after the call that set the
// delegate has returned (the app finishes launching first) and reaches the
// delegate that is current when the report runs. A delegate that has gone by
// then is skipped. Main thread for the delegate calls; the state is locked.
//
// The engine's folders: offline map data below the app's library folder (the
// settings page downloads it there) and user data below the documents folder
// (the app creates it at launch). The engine reports which offline files are
// present; map views draw the city from them (MBCityMap).
//
// The position source, the reverse geocoder and the place query of the kit
// will stand beside the engine as classes of their own, reporting on the main
// run loop to weak delegates in the same way.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace mapkit {

class MBEngineDelegate {
public:
    virtual ~MBEngineDelegate() = default;
    virtual void engineDidBecomeReady() = 0;
};

struct MBOfflineDataStatus {
    bool base = false;     // "base.pvf": the country's base map
    bool jiangsu = false;  // "jiangsu.pvf": the province of the city
    bool complete() const { return base && jiangsu; }
    bool operator==(const MBOfflineDataStatus&) const = default;
};

class MBEngine {
public:
    static constexpr const char* kBaseDataFile = "base.pvf";
    static constexpr const char* kProvinceDataFile = "jiangsu.pvf";

    static MBEngine& sharedEngine();

    void setDelegate(std::weak_ptr<MBEngineDelegate> delegate);
    std::shared_ptr<MBEngineDelegate> delegate() const;
    bool isReady() const;
    std::string version() const;

    // AppFolders::library() + "/MapData/cn"
    static std::string offlineDataFolder();
    // AppFolders::documents() + "/mapkit/userdata"
    static std::string userDataFolder();
    // Which offline files the folder holds now.
    MBOfflineDataStatus offlineDataStatus() const;

    // The whole kit back to its first state (engine, navigation session,
    // expand view, place query, a new map view's centre, the city map read), with ready reports
    // still queued dropped; for tests.
    static void reset();

private:
    MBEngine() = default;
    void becomeReady(std::uint64_t generation);

    mutable std::mutex mutex_;
    std::weak_ptr<MBEngineDelegate> delegate_;
    bool ready_ = false;
    std::uint64_t generation_ = 0;  // counts setDelegate and reset calls
};

}  // namespace mapkit
