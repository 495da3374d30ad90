#pragma once

// The drop-down list that hangs below a navigation bar (the app's right-hand
// menu): rows of an image and a title that slide down from the top of a rect
// in a view, over a transparent background that closes the list when tapped.
// A tap on a row runs the row's action and then closes the list. The list
// tells its owner when a close starts and each time it has closed.
//
// The menu may live anywhere (a member, a shared_ptr): its views and the
// callbacks it schedules hold it only weakly, so a menu that goes away while
// open takes its views with it and leaves nothing behind. Main thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/View.h"

namespace ui {

struct DropDownMenuItem {
    std::string title;
    std::string subtitle;
    std::string imageName;
    std::string highlightedImageName;
    // Kept for the owner; the list never reads it nor puts it on a view,
    // so it cannot clash with the tags of the page below.
    int tag = 0;
    std::function<void(const DropDownMenuItem&)> action;
};

class DropDownMenu {
public:
    enum class BlurStyle { Dark, Light };
    // How a badge would look. Rows carry no badges, so it is only kept.
    struct BadgeStyle {
        Color backgroundColor = Color::redColor();
        Color textColor = Color::white();
        double cornerRadius = 6;
        bool operator==(const BadgeStyle&) const = default;
    };
    using Callback = std::function<void()>;

    explicit DropDownMenu(std::vector<DropDownMenuItem> items = {});
    ~DropDownMenu();
    DropDownMenu(const DropDownMenu&) = delete;
    DropDownMenu& operator=(const DropDownMenu&) = delete;

    const std::vector<DropDownMenuItem>& items() const { return items_; }
    // Takes effect at the next opening.
    void setItems(std::vector<DropDownMenuItem> items) { items_ = std::move(items); }

    // ---- Settings
    // The list is filled with a translucent colour of the blur style (dark:
    // near-black, light: near-white); with live blur on, the page beneath
    // shows through it blurred.
    bool liveBlur() const { return liveBlur_; }
    void setLiveBlur(bool on) { liveBlur_ = on; }
    BlurStyle blurStyle() const { return blurStyle_; }
    void setBlurStyle(BlurStyle style) { blurStyle_ = style; }
    // Moves each row's image by this much from its place.
    Size imageOffset() const { return imageOffset_; }
    void setImageOffset(Size offset) { imageOffset_ = offset; }
    // true: an open or close asked for while the list slides is ignored;
    // false: it is honoured at once, reversing the slide.
    bool waitUntilAnimationIsComplete() const { return wait_; }
    void setWaitUntilAnimationIsComplete(bool on) { wait_ = on; }
    const BadgeStyle& badgeStyle() const { return badgeStyle_; }
    void setBadgeStyle(BadgeStyle style) { badgeStyle_ = style; }
    // Row height in points (default 48, kept within 20...200).
    double itemHeight() const { return itemHeight_; }
    void setItemHeight(double height);
    // Length of the slide in seconds (default 0.3).
    double animationDuration() const { return duration_; }
    void setAnimationDuration(double seconds);

    // Runs when a close starts, before the list slides up.
    void setClosePreparationBlock(Callback f) { closePreparation_ = std::move(f); }
    // Runs once each time the list has closed, after the slide up, whatever closed it.
    void setCloseCompletionHandler(Callback f) { closeCompletion_ = std::move(f); }

    // ---- Opening and closing
    // Hangs the list from the top of rect (in inView's coordinates): a
    // transparent background over rect catches taps outside the rows.
    void openFromRect(Rect rect, const std::shared_ptr<View>& inView);
    void close();
    // Open or opening.
    bool isOpen() const { return state_ == State::Opening || state_ == State::Open; }
    bool isAnimating() const { return state_ == State::Opening || state_ == State::Closing; }

    // ---- The views while open (nullptr when closed), for tests and the display
    std::shared_ptr<View> backgroundView() const { return background_; }
    // The clipping frame the rows slide down in, at the top of the rect.
    std::shared_ptr<View> listView() const { return clip_; }
    std::size_t rowCount() const { return rows_.size(); }
    std::shared_ptr<Button> row(std::size_t index) const;

private:
    enum class State { Closed, Opening, Open, Closing };

    void buildViews(Rect rect, const std::shared_ptr<View>& inView);
    void removeViews();
    void rowTapped(std::size_t index);
    void finishClose();

    std::vector<DropDownMenuItem> items_;
    bool liveBlur_ = false;
    BlurStyle blurStyle_ = BlurStyle::Dark;
    Size imageOffset_;
    bool wait_ = true;
    BadgeStyle badgeStyle_;
    double itemHeight_ = 48;
    double duration_ = 0.3;
    Callback closePreparation_;
    Callback closeCompletion_;

    State state_ = State::Closed;
    // Bumped by every open and close, so that the end of an overtaken slide does nothing.
    unsigned generation_ = 0;
    // Expires with the menu; callbacks check it before they touch the menu.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    std::shared_ptr<View> background_;
    std::shared_ptr<View> clip_;
    std::shared_ptr<View> panel_;
    std::vector<std::shared_ptr<Button>> rows_;
};

}  // namespace ui
