#pragma once

// The help page "小贴士": the numbered help tips of one screen of the app,
// each with its small icon when it names one, in a scroll view. The tips
// come from PublicMethod::getTipsList for the key set before the push;
// without a key the page shows the general tips ("tipsMore"). The page puts
// its own image bar on the shared navigation bar and takes it away again
// when it leaves, so that the next page does not show it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/BasePage.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class Tips : public BasePage {
public:
    // The image bar's tag, as PublicMethod::setNavBar tags it.
    static constexpr int kBarImageTag = 1111;
    // Width of a tip's text, between its number and its icon.
    static constexpr double kTextWidth = 250;

    // Set by the opener before the push; nothing means "tipsMore".
    void setTipstype(std::optional<std::string> key) { tipstype_ = std::move(key); }
    const std::optional<std::string>& tipstype() const { return tipstype_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // One shown tip.
    struct Row {
        std::shared_ptr<ui::Label> number;
        std::shared_ptr<ui::Label> text;
        std::shared_ptr<ui::ImageView> icon;  // null when the tip names none
        std::shared_ptr<ui::ImageView> separator;
    };
    const std::vector<Row>& rows() const { return rows_; }
    std::shared_ptr<ui::ScrollView> scrollview;

    // A tip's image name and text: the parts before and after the first "|";
    // a tip without "|" is all text.
    static std::pair<std::string, std::string> split(const std::string& tip);

private:
    std::optional<std::string> tipstype_;
    std::vector<Row> rows_;
};
