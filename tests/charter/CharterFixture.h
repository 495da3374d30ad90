#pragma once

// The app launched to its home page against a loopback server, with the
// steps a rider takes on the charter pages: open them, type into the form,
// open its sheets, send, and read the toasts shown.

#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "info/BancheCommitViewController.h"
#include "info/BancheViewController.h"
#include "display/Renderer.h"
#include "shell/Toast.h"
#include "shell/URLEncoding.h"
#include "support/app/AppHarness.h"
#include "support/app/RequestQuery.h"
#include "support/app/Toasts.h"
#include "ui/NavigationController.h"
#include "ui/PickerSheet.h"

namespace chartertest {

constexpr const char* kPicturePath = "/BusService/Query_GetDefaultPic/";
constexpr const char* kTypePath = "/BusService/Query_GetContractBusType/";
constexpr const char* kSubmitPath = "/BusService/Submit_BusContracts/";
constexpr const char* kDocPath = "/BusService/Query_GetBusContractDoc/";

using testsupport::queryOf;

// n vehicle types "1".."n" named "车型1".., as the server lists them.
inline std::string types(int n) {
    std::string out = "[";
    for (int i = 1; i <= n; ++i) {
        if (i > 1) out += ",";
        const std::string k = std::to_string(i);
        out += R"({"Bustypeid":")" + k + R"(","Busvoltype":"车型)" + k + R"(","Bustypepic":"","Buslength":")" + k +
               R"(米","Chairenum":")" + k + R"(0","Facility":"空调"})";
    }
    return out + "]";
}

// Bytes from one encoding to another with iconv; nothing when they do not convert.
inline std::optional<std::string> convert(const std::string& bytes, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string in = bytes, out(bytes.size() * 4 + 16, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

class CharterTest : public testsupport::AppTest {
protected:
    testsupport::AppHarness harness{env};
    static constexpr double kSlide = ui::ViewController::kTransitionSeconds;

    void SetUp() override {
        harness.launchToHome();
        server().reply(kTypePath, 200, types(3));
        server().reply(kPicturePath, 200, types(3));
    }

    ui::Window& window() { return harness.window(); }
    auto server() -> testsupport::LoopbackServer& { return harness.server(); }

    std::shared_ptr<BancheViewController> openCharter() {
        EXPECT_TRUE(harness.tapTag(109));
        env.advance(kSlide);
        return harness.topAs<BancheViewController>();
    }
    // As the type list and the slideshow open the form (no type: as button 11 does).
    std::shared_ptr<BancheCommitViewController> openForm(const std::optional<std::pair<std::string, std::string>>& type =
                                                              std::nullopt) {
        auto form = std::make_shared<BancheCommitViewController>();
        if (type) {
            form->setBustypeid(type->first);
            form->setBusvoltype(type->second);
        }
        harness.stack()->pushViewController(form, true);
        env.advance(kSlide);
        return form;
    }

    std::shared_ptr<ui::TextField> field(BancheCommitViewController& form, int row) {
        return testsupport::findTag<ui::TextField>(*form.view(), BancheCommitViewController::kFieldTagBase + row);
    }
    // The rider brings the row's field into view and taps it.
    void tapField(BancheCommitViewController& form, int row) {
        form.aTableView->scrollToRow({0, row}, ui::ScrollPosition::None, false);
        auto f = field(form, row);
        ASSERT_TRUE(f) << row;
        ASSERT_TRUE(testsupport::tap(f)) << row;
    }
    // The rider taps the row's field and types.
    void typeInto(BancheCommitViewController& form, int row, const std::string& text) {
        auto f = field(form, row);
        if (!f || !f->isFirstResponder()) tapField(form, row);
        ASSERT_TRUE(window().typeText(text));
    }
    // Every text row filled, the type as the type reply set it.
    void fillAll(BancheCommitViewController& form) {
        const std::pair<int, const char*> values[] = {{0, "柯岚一中"}, {2, "东站"}, {3, "西湖"},
                                                      {4, "30"},      {6, "王老师"}, {7, "0000-1234567"}};
        for (const auto& [row, text] : values) typeInto(form, row, text);
    }
    // The rider scrolls down to the send button (the keyboard may be up) and taps it.
    void send(BancheCommitViewController& form) {
        auto& table = *form.aTableView;
        table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().height())});
        ASSERT_TRUE(testsupport::tap(form.submitButton));
    }
    // The text a row's control shows.
    std::string shownValue(BancheCommitViewController& form, int row) {
        form.aTableView->scrollToRow({0, row}, ui::ScrollPosition::None, false);
        auto cell = form.aTableView->cellForRow({0, row});
        if (!cell) return "<no cell>";
        for (const auto& b : testsupport::findAll<ui::Button>(*cell)) return b->currentTitle();
        for (const auto& f : testsupport::findAll<ui::TextField>(*cell)) return f->text();
        return "<no control>";
    }

    std::vector<std::string> toasts() { return testsupport::toastTexts(window()); }
    void clearToasts() { env.advance(3); }
    std::vector<testsupport::ReceivedRequest> requestsOf(const std::string& path) { return server().requestsTo(path); }
    // The screen can be drawn as it stands.
    bool draws() { return !display::Renderer::renderPNG(window(), 1).empty(); }
    std::shared_ptr<ui::PickerSheet> sheet() {
        auto sheets = ui::PickerSheet::visibleSheets();
        return sheets.empty() ? nullptr : sheets.back();
    }
    // The rider drags a wheel of the sheet up by `rows` rows' height (down
    // when negative) over its column, lets go, and it settles.
    void turnWheel(ui::PickerSheet& s, int column, double rows) {
        auto wheel = s.wheel();
        const auto columns = wheel->columnFrames();
        ASSERT_LT(std::size_t(column), columns.size());
        const ui::Rect c = wheel->convertRectToWindow(columns[std::size_t(column)]);
        const double y = c.midY() + (rows > 0 ? 50 : -50);
        window().drag({c.midX(), y}, {c.midX(), y - rows * ui::PickerWheelView::kRowHeight});
        env.advance(1);
    }
};

}  // namespace chartertest
