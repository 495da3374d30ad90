#pragma once

// The line map; its own map comes with the line map pages. The line detail
// opens it with its title, the line's two direction records, its RouteID and
// the direction shown ("上行" or "下行").

#include <string>

#include "foundation/Value.h"
#include "shell/PlaceholderPage.h"

class EachBusMapPage : public PlaceholderPage {
public:
    void setUpInfoDict(const foundation::Value& v) { upInfoDict_ = v; }
    void setDowmInfoDict(const foundation::Value& v) { dowmInfoDict_ = v; }
    void setRouteID(const std::string& v) { routeID_ = v; }
    void setDownUp(const std::string& v) { downUp_ = v; }
    const foundation::Value& upInfoDict() const { return upInfoDict_; }
    const foundation::Value& dowmInfoDict() const { return dowmInfoDict_; }
    const std::string& routeID() const { return routeID_; }
    const std::string& downUp() const { return downUp_; }

    std::string pageTitle() const override { return title(); }

private:
    foundation::Value upInfoDict_, dowmInfoDict_;
    std::string routeID_, downUp_;
};
