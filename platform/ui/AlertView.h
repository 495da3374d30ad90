#pragma once

// Alerts and action sheets as the platform shows them: laid over the key
// window, dismissed by a tap on one of their buttons, which reports the
// button's index to the delegate (alerts: the cancel button first, then the
// others; action sheets: the destructive button first, the others, and the
// cancel button last).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/View.h"

namespace ui {

class AlertView;
class ActionSheet;

// Lays texts out one under another in box as centred, wrapping labels of the
// given width from (x, y), each at most maxHeight high and gap apart; empty
// texts are left out. Returns the y below the last label. (The box of the
// alerts.)
double stackCentredTexts(View& box, const std::vector<std::pair<std::string, Font>>& texts, double x, double y,
                         double width, double maxHeight, double gap);

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButton(AlertView&, int /*index*/) {}
    virtual void alertViewDidDismiss(AlertView&, int /*index*/) {}
};

class AlertView : public View {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    int cancelButtonIndex() const { return cancelIndex_; }
    // Called with the button's index after the delegate heard of it.
    void setOnDismiss(std::function<void(int)> f) { onDismiss_ = std::move(f); }

    void show();
    void dismiss(int buttonIndex);
    bool isVisible() const { return superview() != nullptr; }

    // The alerts on the key window now, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

private:
    void layout();
    std::string title_, message_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::function<void(int)> onDismiss_;
    std::shared_ptr<View> box_;
};

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButton(ActionSheet&, int /*index*/) {}
    virtual void actionSheetDidDismiss(ActionSheet&, int /*index*/) {}
};

class ActionSheet : public View {
public:
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return title_; }
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    int cancelButtonIndex() const { return cancelIndex_; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    void setOnDismiss(std::function<void(int)> f) { onDismiss_ = std::move(f); }

    void showInView(const std::shared_ptr<View>& view);
    void dismiss(int buttonIndex);
    bool isVisible() const { return superview() != nullptr; }

    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();

private:
    std::string title_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::function<void(int)> onDismiss_;
};

}  // namespace ui
