/*
 * Implements the engine singleton. setDelegate stores a weak delegate and queues becomeReady on
 * the main run loop, tagged with a generation number. setDelegate and reset both bump that number,
 * so only the latest queued report marks the engine ready and calls the delegate. The folder paths
 * and the file status are plain lookups, and reset also returns the kit's other state to its
 * start.
 */
#include "mapkit/MBEngine.h"

#include <filesystem>

#include "foundation/AppFolders.h"
#include "foundation/Dispatch.h"
#include "mapkit/MBCityMap.h"
#include "mapkit/MBExpandView.h"
#include "mapkit/MBMapView.h"
#include "mapkit/MBNaviSession.h"
#include "mapkit/MBPoiQuery.h"

namespace mapkit {

MBEngine& MBEngine::sharedEngine() {
    static MBEngine engine;
    return engine;
}

void MBEngine::setDelegate(std::weak_ptr<MBEngineDelegate> delegate) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        delegate_ = std::move(delegate);
        generation = ++generation_;
    }
    // Never call back from inside setDelegate: the app sets the delegate
    // while launching and expects the ready report once launching is done.
    foundation::dispatchMain([this, generation] { becomeReady(generation); });
}

void MBEngine::becomeReady(std::uint64_t generation) {
    std::shared_ptr<MBEngineDelegate> target;
    {
        std::lock_guard lock(mutex_);
        // A later setDelegate or reset queued its own report; this one is stale.
        if (generation != generation_) return;
        ready_ = true;
        target = delegate_.lock();
    }
    // The delegate is locked while the mutex is held but called after it is released, so
    // engineDidBecomeReady can call back into the engine (delegate, isReady) without deadlocking
    // on the non-recursive mutex.
    if (target) target->engineDidBecomeReady();
}

std::shared_ptr<MBEngineDelegate> MBEngine::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

bool MBEngine::isReady() const {
    std::lock_guard lock(mutex_);
    return ready_;
}

std::string MBEngine::version() const { return "KelanMapKit 1.0.0"; }

std::string MBEngine::offlineDataFolder() { return foundation::AppFolders::library() + "/MapData/cn"; }

std::string MBEngine::userDataFolder() { return foundation::AppFolders::documents() + "/mapkit/userdata"; }

MBOfflineDataStatus MBEngine::offlineDataStatus() const {
    namespace fs = std::filesystem;
    const fs::path folder = offlineDataFolder();
    std::error_code ec;
    MBOfflineDataStatus status;
    // A filesystem error leaves a flag false, as if the file were missing; both checks share one
    // error code.
    status.base = fs::is_regular_file(folder / kBaseDataFile, ec);
    status.jiangsu = fs::is_regular_file(folder / kProvinceDataFile, ec);
    return status;
}

void MBEngine::reset() {
    auto& engine = sharedEngine();
    {
        std::lock_guard lock(engine.mutex_);
        engine.delegate_.reset();
        engine.ready_ = false;
        ++engine.generation_;
    }
    MBNaviSession::sharedInstance().reset();
    MBExpandView::reset();
    MBPoiQuery::reset();
    MBMapView::setStartingCenter({});
    MBCityMap::reset();
}

}  // namespace mapkit
