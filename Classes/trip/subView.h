#pragma once

// The step list of one transfer plan: a summary of its legs, the start, each
// walk ("步行N米，到达" the boarding station) and each bus ride ("乘坐：" the
// line, "上车：" and "下车：" stations, "途经：N站"), then the end, in one
// vertical scroll view. Station and line names are buttons whose taps go to
// the plan detail (its delegate), which opens the station board or the line
// detail by the button's tag:
//   1000 + k  the station walk row k leads to (the first station of leg k)
//   1100 + k  the boarding station of leg k
//   1200 + k  the alighting station of leg k
//   1300 + k  the line of leg k
// The list is built once, when the view loads, from copies of the plan's records.

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

class BusroutesPageDetail;

// What the step list tells its delegate goes through its buttons' targets.
class subViewDelegate {
public:
    virtual ~subViewDelegate() = default;
};

class subView : public ui::ViewController {
public:
    // Widths of the buttons and of the walk text are measured in this font within this width.
    static constexpr double kTextFontSize = 15;
    static constexpr double kMaxTextWidth = 280;
    // A button never reaches closer than this to the right edge; a longer
    // title shrinks down to the minimum size, then is cut with "…".
    static constexpr double kRightMargin = 5;
    static constexpr double kMinimumFontSize = 11;

    void setIn_foArray(const foundation::Value& v) { in_foArray_ = v; }
    void setIn_foItemDict(const foundation::Value& v) { in_foItemDict_ = v; }
    void setBusDict(const foundation::Value& v) { BusDict_ = v; }
    void setInfo_HuanchengArray(const foundation::Value& v) { info_HuanchengArray_ = v; }
    void setBeginPointName(const std::string& v) { beginPointName_ = v; }
    void setOverPointName(const std::string& v) { overPointName_ = v; }
    void setDelegate(std::weak_ptr<BusroutesPageDetail> d) { delegate_ = std::move(d); }
    void setIsShowTabHeader(bool on) { isShowTabHeader_ = on; }

    const foundation::Value& in_foArray() const { return in_foArray_; }
    const foundation::Value& in_foItemDict() const { return in_foItemDict_; }
    const foundation::Value& BusDict() const { return BusDict_; }
    const foundation::Value& info_HuanchengArray() const { return info_HuanchengArray_; }
    const std::vector<std::string>& info_HaoMarry() const { return info_HaoMarry_; }
    bool isShowTabHeader() const { return isShowTabHeader_; }
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }

    void viewDidLoad() override;

private:
    void addLabel(const std::string& text, ui::Rect frame, bool systemFont15);
    void addImage(const char* name, ui::Rect frame, bool aspectFit = false);
    // A red station or line button of the measured width of its title.
    void addButton(int tag, const std::string& title, double x, double y, bool station);

    foundation::Value in_foArray_ = foundation::Value::array();
    foundation::Value in_foItemDict_ = foundation::Value::dictionary();
    foundation::Value BusDict_ = foundation::Value::dictionary();
    foundation::Value info_HuanchengArray_ = foundation::Value::array();
    std::vector<std::string> info_HaoMarry_;
    std::string beginPointName_, overPointName_;
    std::weak_ptr<BusroutesPageDetail> delegate_;
    bool isShowTabHeader_ = false;
    std::shared_ptr<ui::ScrollView> scrollView_;
};
