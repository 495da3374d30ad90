/*
 * Builds and refreshes the table's station section headers. marksBySection groups one reply's
 * live-count marks by station position once, and dequeueOrMake takes a header the table hands
 * back, or builds a new one, then passes it that station's marks through configure. configure only
 * changes texts, images and frames that differ, and it keeps every mark view it has made, adding
 * or removing only those past the count shown last. build runs once, after a shared_ptr owns the
 * view, because its tap handler holds a weak pointer taken from shared_from_this. A tap flips the
 * disclosure state and reports the new state to the delegate.
 */
#include "lines/QQSectionHeaderView.h"

#include <cstdint>
#include <limits>

#include "ui/GestureRecognizer.h"

namespace {

// Sets the text only when it differs, so a reload that repeats a header's texts leaves its labels
// untouched.
void setTextIfNew(ui::Label& label, const std::string& text) {
    if (label.text() != text) label.setText(text);
}

}  // namespace

QQSectionHeaderView::MarksBySection QQSectionHeaderView::marksBySection(const foundation::Value::Array& realTime) {
    // One pass over the entries: a station's marks come in reply order, a
    // later one in the place of an earlier.
    MarksBySection marks;
    for (const auto& e : realTime) {
        const std::int64_t station = lines::intOf(e["RStanum"]);
        // No station stands at a position beyond int.
        if (station < 0 || station > std::numeric_limits<int>::max()) continue;
        // operator[] creates the station's list empty on its first entry, and drawCountMarks
        // writes this entry's marks into it.
        lines::drawCountMarks(e, marks[int(station)]);
    }
    return marks;
}

std::shared_ptr<QQSectionHeaderView> QQSectionHeaderView::dequeueOrMake(
    ui::TableView& table, ui::Rect frame, const std::string& title, int section, bool opened,
    std::weak_ptr<QQSectionHeaderViewDelegate> delegate, const MarksBySection& marks) {
    // The cast yields null both when the table has no spare header and when the view it returns is
    // of another class; either way a new one is made.
    auto h = std::dynamic_pointer_cast<QQSectionHeaderView>(table.dequeueReusableHeaderFooterView(kReuseIdentifier));
    if (!h) {
        h = std::make_shared<QQSectionHeaderView>(frame);
        // build runs here, after make_shared, and not in the constructor, because shared_from_this
        // needs an owning shared_ptr to exist.
        h->build();
    }
    // A static empty list gives a station without marks a reference that outlives this call, so
    // configure still removes any marks a reused header shows.
    static const std::vector<lines::CountMark> none;
    auto it = marks.find(section);
    h->configure(title, section, opened, std::move(delegate), it == marks.end() ? none : it->second);
    return h;
}

void QQSectionHeaderView::build() {
    const ui::Rect frame = this->frame();
    setBackgroundColor(ui::Color::white(245.0 / 255));

    // The disclosure button spans the header and takes no touches, so a tap anywhere falls through
    // to the header's own recognizer.
    disclosure_ = std::make_shared<ui::Button>(ui::Rect{0, 0, 320, 35});
    disclosure_->setImage("org_shouqi.png", ui::StateNormal);
    disclosure_->setImage("lv_zhankai2.png", ui::StateSelected);
    disclosure_->setContentHorizontalAlignment(ui::TextAlignment::Left);
    disclosure_->setUserInteractionEnabled(false);
    addSubview(disclosure_);

    titleLabel_ = std::make_shared<ui::Label>(ui::Rect{35, 0, frame.width() - 35, frame.height()});
    titleLabel_->setFont(ui::Font::system(14));
    titleLabel_->setTextColor(ui::Color::black());
    addSubview(titleLabel_);

    number_ = std::make_shared<ui::Label>(ui::Rect{0, 0, 46, 33});
    number_->setTag(1);
    number_->setFont(ui::Font::system(13));
    number_->setTextAlignment(ui::TextAlignment::Center);
    number_->setTextColor(ui::Color::white());
    addSubview(number_);

    // The handler holds the header weakly, so the recognizer the header owns makes no cycle, and a
    // tap after the header is gone does nothing.
    std::weak_ptr<QQSectionHeaderView> weak = std::static_pointer_cast<QQSectionHeaderView>(shared_from_this());
    addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::TapGestureRecognizer&) {
        if (auto self = weak.lock()) self->toggleOpen();
    }));
}

void QQSectionHeaderView::configure(const std::string& title, int section, bool opened,
                                    std::weak_ptr<QQSectionHeaderViewDelegate> delegate,
                                    const std::vector<lines::CountMark>& marks) {
    // A header reloaded in place keeps its station: its number stands.
    if (section != section_ || number_->text().empty()) setTextIfNew(*number_, std::to_string(section + 1));
    section_ = section;
    // Replaced on every configure, so a tap reports to the delegate of the latest reload.
    delegate_ = std::move(delegate);
    if (disclosure_->isSelected() != opened) disclosure_->setSelected(opened);
    setTextIfNew(*titleLabel_, title);

    // The mark views already made are kept, in drawing order, after the
    // header's own views; the ones beyond this station's marks leave it.
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const auto& mark = marks[i];
        // Views are built only when the station needs more marks than this header ever held: with
        // three kept and five needed, indices 3 and 4 are made here.
        if (i == marks_.size()) {
            MarkViews views;
            views.icon = std::make_shared<ui::ImageView>(ui::Rect{mark.x, 5, 30, 16});
            views.icon->setContentMode(ui::ContentMode::ScaleAspectFit);
            views.label = std::make_shared<ui::Label>(ui::Rect{mark.x, 20, 30, 15});
            views.label->setFont(ui::Font::system(8));
            views.label->setTextColor(ui::Color::black());
            marks_.push_back(std::move(views));
        }
        auto& views = marks_[i];
        views.icon->setFrame({mark.x, 5, 30, 16});
        views.label->setFrame({mark.x, 20, 30, 15});
        if (views.icon->imageName() != mark.image) views.icon->setImageNamed(mark.image);
        setTextIfNew(*views.label, mark.label);
        // Views below shownMarks_ are already subviews; only those past it are added, so none is
        // added twice.
        if (i >= shownMarks_) {
            addSubview(views.icon);
            addSubview(views.label);
        }
    }
    // With five shown before and two now, views 2 to 4 leave the header but stay in marks_ for a
    // later configure.
    for (std::size_t i = marks.size(); i < shownMarks_; ++i) {
        marks_[i].icon->removeFromSuperview();
        marks_[i].label->removeFromSuperview();
    }
    shownMarks_ = marks.size();
}

void QQSectionHeaderView::toggleOpen() {
    disclosure_->setSelected(!disclosure_->isSelected());
    // Holds the header alive through the delegate call, in case the delegate drops the table's
    // last reference to it.
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) {
        // The state after the flip chooses the call: selected means opened.
        if (disclosure_->isSelected()) {
            d->sectionHeaderViewSectionOpened(*this, section_);
        } else {
            d->sectionHeaderViewSectionClosed(*this, section_);
        }
    }
}
