#pragma once

// The header of one station section of the line detail: the station's
// number and name, the open or closed look, and the live-count marks that
// the last counts draw on that station. Made afresh every time the table
// asks for it. A tap flips the look and tells the delegate that the section
// opened or closed.

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

class QQSectionHeaderView;

class QQSectionHeaderViewDelegate {
public:
    virtual ~QQSectionHeaderViewDelegate() = default;
    virtual void sectionHeaderViewSectionOpened(QQSectionHeaderView& header, int section) = 0;
    virtual void sectionHeaderViewSectionClosed(QQSectionHeaderView& header, int section) = 0;
};

class QQSectionHeaderView : public ui::View {
public:
    static std::shared_ptr<QQSectionHeaderView> initWithFrame(ui::Rect frame, const std::string& title, int section,
                                                              bool opened,
                                                              std::weak_ptr<QQSectionHeaderViewDelegate> delegate,
                                                              const foundation::Value::Array& array);
    explicit QQSectionHeaderView(ui::Rect frame) : ui::View(frame) {}

    int section() const { return section_; }
    std::shared_ptr<ui::Button> disclosureButton() const { return disclosure_; }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    // The tap of the rider on the header.
    void toggleOpen();

private:
    int section_ = 0;
    std::weak_ptr<QQSectionHeaderViewDelegate> delegate_;
    std::shared_ptr<ui::Button> disclosure_;
    std::shared_ptr<ui::Label> titleLabel_;
};
