#pragma once

// The plan map (title "公交线路"): one plan's bus legs and walks on the map.
// Until the map itself is built it stands as a page with its title bar,
// holding the plan it was given; the plan detail stores the trip's points
// and names under "beiginOverpoint" before it pushes it.

#include <string>

#include "foundation/Value.h"
#include "shell/PlaceholderPage.h"

class lineMap : public PlaceholderPage {
public:
    // The plan's walk records, point records (one per bus leg) and item record.
    void setWalkArray(const foundation::Value& v) { walkArray_ = v; }
    void setBusArray(const foundation::Value& v) { busArray_ = v; }
    void setHuanChengArray(const foundation::Value& v) { huanChengArray_ = v; }
    const foundation::Value& walkArray() const { return walkArray_; }
    const foundation::Value& busArray() const { return busArray_; }
    const foundation::Value& huanChengArray() const { return huanChengArray_; }

    std::string pageTitle() const override { return "公交线路"; }

private:
    foundation::Value walkArray_ = foundation::Value::array();
    foundation::Value busArray_ = foundation::Value::array();
    foundation::Value huanChengArray_ = foundation::Value::dictionary();
};
