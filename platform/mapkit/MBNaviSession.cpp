/*
 * Keeps one session for the app, hands a junction request to the delegate only while it still
 * lives, and goes back to defaults on reset.
 */
#include "mapkit/MBNaviSession.h"

namespace mapkit {

MBNaviSession& MBNaviSession::sharedInstance() {
    static MBNaviSession session;
    return session;
}

bool MBNaviSession::simulateExpandViewRequest() {
    auto target = delegate_.lock();
    if (!target) return false;
    target->naviSessionExpandViewShow();
    return true;
}

void MBNaviSession::reset() {
    params_ = MBNaviSessionParams::defaultParams();
    delegate_.reset();
}

}  // namespace mapkit
