#pragma once

// The fan-out menu in a page's corner: a start button that, tapped, spreads
// image buttons along an arc around it and, tapped again, gathers them back.
// The menu covers the page, but while folded only its start button takes
// touches, so the page under it works as before; while unfolded a tap
// anywhere off the buttons folds it.
//
// Geometry: angles are measured from straight up, clockwise (0 points up,
// pi/2 to the right). With n items over a whole angle below 2*pi, item i
// stands at rotateAngle + i * wholeAngle / (n - 1), so the first and the last
// item mark the ends of the arc; over a full circle the n items share it
// evenly (i * 2*pi / n), so that the last does not cover the first. Unfolded,
// each item's centre lies endRadius from the start point. nearRadius and
// farRadius are kept for the owner and the display (the overshoot of the
// unfolding); the model places the items at endRadius.

#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/View.h"

namespace ui {

class FanOutMenu;

// The images of one button: background and content, each normal and highlighted.
struct FanOutMenuItemImages {
    std::string background;
    std::string highlightedBackground;
    std::string content;
    std::string highlightedContent;
};

class FanOutMenuDelegate {
public:
    virtual ~FanOutMenuDelegate() = default;
    // Before the items unfold (a tap on the folded start button).
    virtual void menuWillAnimateOpen(FanOutMenu&) {}
    // Before the items fold back after a tap on the start button or off the buttons.
    virtual void menuWillAnimateClose(FanOutMenu&) {}
    // An item was tapped; the menu has started to fold already.
    virtual void menuDidSelectItem(FanOutMenu&, int /*index*/) {}
};

class FanOutMenu : public View {
public:
    FanOutMenu(Rect frame, const FanOutMenuItemImages& startButton, const std::vector<FanOutMenuItemImages>& items);
    ~FanOutMenu() override;

    void setDelegate(std::weak_ptr<FanOutMenuDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<FanOutMenuDelegate> delegate() const { return delegate_.lock(); }

    // ---- Settings (lengths in points, angles in radians, time in seconds)
    // The start button's centre, in the menu's coordinates (default: the menu's centre).
    Point startPoint() const { return startPoint_; }
    void setStartPoint(Point p);
    double menuWholeAngle() const { return wholeAngle_; }  // default 2*pi
    void setMenuWholeAngle(double radians);
    double rotateAngle() const { return rotateAngle_; }  // default 0: the first item straight up
    void setRotateAngle(double radians);
    double nearRadius() const { return nearRadius_; }  // default 90
    void setNearRadius(double r);
    double endRadius() const { return endRadius_; }  // default 100
    void setEndRadius(double r);
    double farRadius() const { return farRadius_; }  // default 120
    void setFarRadius(double r);
    double animationDuration() const { return duration_; }  // default 0.3
    void setAnimationDuration(double seconds);

    // ---- Items
    int itemCount() const { return int(items_.size()); }
    // nullptr when index is out of range.
    std::shared_ptr<Button> item(int index) const;
    std::shared_ptr<Button> startButton() const { return start_; }
    std::string itemContentImageName(int index) const;
    // Shows another content image on one item at once (the favourite toggle);
    // an index out of range changes nothing.
    void setItemContentImage(int index, const std::string& name);
    // Where item index stands when unfolded (menu coordinates); the start point when out of range.
    Point itemEndPoint(int index) const;

    // ---- Folding
    bool isExpanded() const { return expanded_; }
    // Unfolds or folds, animated, telling the delegate first; nothing when already so.
    void setExpanded(bool expanded);

    std::shared_ptr<View> hitTest(Point p) override;

protected:
    void didMoveToWindow() override;

private:
    void startTapped();
    void itemTapped(int index);
    void layoutItems(bool animated);

    std::vector<std::shared_ptr<Button>> items_;
    std::vector<std::string> contentNames_;
    std::shared_ptr<Button> start_;
    std::weak_ptr<FanOutMenuDelegate> delegate_;
    bool attached_ = false;

    Point startPoint_;
    double wholeAngle_;
    double rotateAngle_ = 0;
    double nearRadius_ = 90;
    double endRadius_ = 100;
    double farRadius_ = 120;
    double duration_ = 0.3;

    bool expanded_ = false;
    // Bumped by every fold and unfold, so that the end of an overtaken one does nothing.
    unsigned generation_ = 0;
};

}  // namespace ui
