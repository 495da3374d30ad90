/*
 * Checks that TableView hands header views back through dequeueReusableHeaderFooterView across
 * reloadData and scrolling. Sections gives 30 sections, each of one 40-point row under a 40-point
 * header; it builds a header with a Label only when the queue is empty, counting each build in
 * made, and writes section and version into the label every time. The label text therefore shows
 * whether a reused header was configured again, and made shows whether new headers were built.
 */
#include <gtest/gtest.h>

#include <map>

#include "support/AppEnvironment.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/Window.h"

using namespace ui;

namespace {

// Sections of 40-point headers that show a version, each header reused
// through the table's queue and configured anew.
struct Sections : TableViewDataSource, TableViewDelegate {
    // 30 sections of 80 points each make 2400 points of content, six times the 400-point table, so
    // not every header can be on screen at once.
    int sections = 30;
    int version = 1;
    int made = 0;
    int numberOfSections(TableView&) override { return sections; }
    int numberOfRows(TableView&, int) override { return 1; }
    double heightForHeader(TableView&, int) override { return 40; }
    double heightForRow(TableView&, IndexPath) override { return 40; }
    std::shared_ptr<View> viewForHeader(TableView& t, int s) override {
        auto header = t.dequeueReusableHeaderFooterView("header");
        if (!header) {
            header = std::make_shared<TableViewHeaderFooterView>(Rect{0, 0, 320, 40}, "header");
            header->addSubview(std::make_shared<Label>(Rect{0, 0, 320, 40}));
            ++made;
        }
        // The cast relies on the Label being the front subview, as it is when the header is built;
        // reuse keeps that view, so only its text changes.
        static_cast<Label&>(*header->subviews().front())
            .setText("section " + std::to_string(s) + " v" + std::to_string(version));
        return header;
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& t, IndexPath) override {
        auto cell = t.dequeueReusableCell("row");
        return cell ? cell : std::make_shared<TableViewCell>(CellStyle::Default, "row");
    }
};

// A missing header reads as the empty string, so a comparison fails instead of dereferencing null.
std::string textOf(const std::shared_ptr<View>& header) {
    return header ? static_cast<Label&>(*header->subviews().front()).text() : "";
}

class TableHeaderReuseTest : public testsupport::AppTest {
protected:
    std::shared_ptr<Sections> list = std::make_shared<Sections>();
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 320, 400});
    std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 400});

    void SetUp() override {
        table->setDataSource(list);
        table->setTableDelegate(list);
        window->addSubview(table);
        window->makeKeyAndVisible();
        table->reloadData();
    }
    // Raw pointers keyed by section let two maps compare by object identity, so equal maps mean
    // each section got back the very same header view.
    std::map<int, View*> shownHeaders() {
        std::map<int, View*> out;
        for (int s = 0; s < table->numberOfSections(); ++s) {
            if (auto h = table->headerView(s)) out[s] = h.get();
        }
        return out;
    }
};

TEST_F(TableHeaderReuseTest, AReloadKeepsEachSectionsHeaderViewWithItsNewContent) {
    const auto before = shownHeaders();
    ASSERT_FALSE(before.empty());
    // Taken after SetUp's first reload, so it counts only headers built by the steps below.
    const int made = list->made;
    list->version = 2;
    table->reloadData();
    // The same map and an unchanged made mean each section's header was reused, not rebuilt, while
    // the label text shows the new version.
    EXPECT_EQ(shownHeaders(), before);
    EXPECT_EQ(list->made, made);
    EXPECT_EQ(textOf(table->headerView(3)), "section 3 v2");
    // Every header on the table is a shown one: none left over from before the reload.
    int onTable = 0;
    // Each subview adds 1 when it is a header view and 0 otherwise.
    for (const auto& v : table->subviews()) onTable += std::dynamic_pointer_cast<TableViewHeaderFooterView>(v) != nullptr;
    EXPECT_EQ(onTable, int(before.size()));

    // Fewer sections: the extra header views leave the table.
    list->sections = 2;
    // After this reload only sections 0 and 1 exist, so the count must fall to their two headers.
    table->reloadData();
    onTable = 0;
    for (const auto& v : table->subviews()) onTable += std::dynamic_pointer_cast<TableViewHeaderFooterView>(v) != nullptr;
    EXPECT_EQ(onTable, 2);
    EXPECT_EQ(textOf(table->headerView(1)), "section 1 v2");
}

TEST_F(TableHeaderReuseTest, ScrollingReusesTheHeadersThatLeftTheScreen) {
    const int made = list->made;
    // Not animated, so the new offset holds at once; at the bottom, the last 400 of the 2400
    // points, sections 25 to 29, are in view.
    table->scrollToRow({29, 0}, ScrollPosition::Bottom, false);
    EXPECT_EQ(textOf(table->headerView(29)), "section 29 v1");
    // Section 0 ends at 80 points, far above the visible part, so it has no header view.
    EXPECT_FALSE(table->headerView(0));
    // The table holds at most three screens of headers: the far ones were reused.
    EXPECT_LE(list->made - made, 10);
}

}  // namespace
