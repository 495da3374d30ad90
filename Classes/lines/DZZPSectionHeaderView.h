#pragma once

// The header of one line's section on the station board: the route name on
// the left, the line's terminal as title, the open or closed look. Made
// afresh every time the table asks for it; a tap anywhere on it flips the
// look and tells the delegate that the section opened or closed.

#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

class DZZPSectionHeaderView;

class DZZPSectionHeaderViewDelegate {
public:
    virtual ~DZZPSectionHeaderViewDelegate() = default;
    virtual void sectionHeaderViewSectionOpened(DZZPSectionHeaderView&, int /*section*/) {}
    virtual void sectionHeaderViewSectionClosed(DZZPSectionHeaderView&, int /*section*/) {}
};

class DZZPSectionHeaderView : public ui::View {
public:
    static std::shared_ptr<DZZPSectionHeaderView> initWithFrame(ui::Rect frame, const std::string& title, int section,
                                                                bool opened,
                                                                std::weak_ptr<DZZPSectionHeaderViewDelegate> delegate,
                                                                const std::string& routeName);
    explicit DZZPSectionHeaderView(ui::Rect frame) : ui::View(frame) {}

    bool opened() const { return opened_; }
    int section() const { return section_; }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::Label> routeLabel() const { return routeLabel_; }
    std::shared_ptr<ui::Button> disclosureButton() const { return disclosure_; }
    void toggleAction();

private:
    bool opened_ = false;
    int section_ = 0;
    std::weak_ptr<DZZPSectionHeaderViewDelegate> delegate_;
    std::shared_ptr<ui::Button> disclosure_;
    std::shared_ptr<ui::Label> titleLabel_, routeLabel_;
};
