#pragma once

// The city map that map views draw beneath their lines and markers: the
// features of the country's base map and of the province, from the kit's
// offline data when both files of it are in the offline data folder
// (MBEngine::offlineDataFolder, which the settings page's download fills),
// else from the kit's own copy of them among the resources. A file there
// that is cut short (a download under way), damaged or of another format
// does not count: the kit's own copy is drawn until both files are whole.
// Nothing at all (a plain ground) only when the own copy is missing too.
//
// The files are read again when they change (size or time); each answer is
// a snapshot that stays as it is while it is held. Safe from any thread.

#include <memory>
#include <string>
#include <vector>

#include "mapkit/MBMapFile.h"

namespace mapkit {

class MBCityMap {
public:
    enum class Source { None, BuiltIn, Offline };
    // The kit's own copy among the resources.
    static constexpr const char* kBuiltInBaseFile = "mapkit_base.pvf";
    static constexpr const char* kBuiltInProvinceFile = "mapkit_jiangsu.pvf";

    static std::shared_ptr<const MBCityMap> current();
    // Forgets what was read; for tests.
    static void reset();

    Source source() const { return source_; }
    // The base map's features, then the province's, each in its file's order.
    const std::vector<MBMapFeature>& features() const { return features_; }
    // Each feature's bounds, at the same index.
    const std::vector<MBMapBounds>& featureBounds() const { return featureBounds_; }

    // What "source" reads as in logs and view-tree dumps.
    static const char* sourceName(Source source);

    MBCityMap(Source source, std::vector<MBMapFeature> features);

private:
    Source source_;
    std::vector<MBMapFeature> features_;
    std::vector<MBMapBounds> featureBounds_;
};

}  // namespace mapkit
