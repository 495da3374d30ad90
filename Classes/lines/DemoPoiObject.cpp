#include "lines/DemoPoiObject.h"

#include <mutex>

DemoPoiObject& DemoPoiObject::sharedDemoPoiObject() {
    static std::mutex lock;
    static DemoPoiObject* holder = nullptr;
    std::lock_guard guard(lock);
    if (!holder) holder = new DemoPoiObject();  // never released: it lives as long as the app
    return *holder;
}
