#pragma once

// The header of one station section of the line detail: the station's
// number and name, the open or closed look, and the live-count marks that
// the last counts draw on that station. The table keeps these views for
// reuse: a reload hands each back to be configured anew (dequeue), so a
// tick of the live counts changes texts and marks instead of building the
// headers again. A tap flips the look and tells the delegate that the
// section opened or closed.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "lines/LineRecords.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"

class QQSectionHeaderView;

class QQSectionHeaderViewDelegate {
public:
    virtual ~QQSectionHeaderViewDelegate() = default;
    virtual void sectionHeaderViewSectionOpened(QQSectionHeaderView& header, int section) = 0;
    virtual void sectionHeaderViewSectionClosed(QQSectionHeaderView& header, int section) = 0;
};

class QQSectionHeaderView : public ui::TableViewHeaderFooterView {
public:
    static constexpr const char* kReuseIdentifier = "station_header";

    // The count marks of every station that has any, by station position:
    // worked out once per set of live counts, read by every header.
    using MarksBySection = std::map<int, std::vector<lines::CountMark>>;
    static MarksBySection marksBySection(const foundation::Value::Array& realTime);

    // A header view: one that the table hands back for reuse, configured
    // anew, or else a new one.
    static std::shared_ptr<QQSectionHeaderView> dequeueOrMake(ui::TableView& table, ui::Rect frame,
                                                              const std::string& title, int section, bool opened,
                                                              std::weak_ptr<QQSectionHeaderViewDelegate> delegate,
                                                              const MarksBySection& marks);
    explicit QQSectionHeaderView(ui::Rect frame) : ui::TableViewHeaderFooterView(frame, kReuseIdentifier) {}

    // Shows that station's number, name, look and marks.
    void configure(const std::string& title, int section, bool opened,
                   std::weak_ptr<QQSectionHeaderViewDelegate> delegate, const std::vector<lines::CountMark>& marks);

    int section() const { return section_; }
    std::shared_ptr<ui::Button> disclosureButton() const { return disclosure_; }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    // The tap of the rider on the header.
    void toggleOpen();

private:
    void build();

    struct MarkViews {
        std::shared_ptr<ui::ImageView> icon;
        std::shared_ptr<ui::Label> label;
    };
    int section_ = 0;
    std::weak_ptr<QQSectionHeaderViewDelegate> delegate_;
    std::shared_ptr<ui::Button> disclosure_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> number_;
    std::vector<MarkViews> marks_;  // in drawing order; only the first shownMarks_ are on the header
    std::size_t shownMarks_ = 0;
};
