/*
 * Tests the program's scripted runs from option parsing through to the JSON dumps the scripts
 * write, plus the --print-store command. The parsing tests check how --script, --script-file and
 * usage() build the ordered step list, and how bad steps fail. Scripted tests derive from
 * DemoCityRun and call run with a script and a number; its result is compared with the expected
 * count of failed steps. Each scripted test then reads back the dump files its script wrote under
 * the environment root, using small helpers that pick out visible texts, page classes, tagged
 * views and key labels. The PrintStore fixture captures Program::printStore's two streams and
 * checks that good and damaged stores are left byte for byte as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "PageCatalog.h"
#include "Program.h"
#include "DemoCityRun.h"
#include "ScriptRunner.h"
#include "demo/DemoServer.h"
#include "display/ViewTreeDump.h"
#include "foundation/Format.h"
#include "foundation/TypeName.h"
#include "foundation/UserDefaults.h"
#include "net/Json.h"
#include "shell/AppConfig.h"
#include "support/AppEnvironment.h"
#include "support/Files.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/Window.h"

namespace fs = std::filesystem;
using foundation::Value;

TEST(ScriptSteps, ParsedFromTheCommandLineAndFromAFile) {
    std::string error;
    // Seven steps are separated by ';'; tapText keeps its argument as written, and tapAt takes two
    // numbers, including fractions.
    auto steps = parseScript("tapText:线路查询;tapAt:12.5,40;drag:160,400,160,100;drag:1,2,3,4,0;back;open:BusPage;"
                             "dump:a.json",
                             error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 7u);
    EXPECT_EQ((*steps)[0].kind, ScriptStep::Kind::TapText);
    EXPECT_EQ((*steps)[0].argument, "线路查询");
    EXPECT_EQ((*steps)[1].numbers, (std::vector<double>{12.5, 40}));
    // A drag without seconds takes a rider's quick swipe.
    EXPECT_EQ((*steps)[2].numbers, (std::vector<double>{160, 400, 160, 100, 0.3}));
    // An explicit fifth number is kept as given, so a zero-second drag is allowed; a negative one
    // such as "drag:1,2,3,4,-1" is rejected below.
    EXPECT_EQ((*steps)[3].numbers.back(), 0);
    EXPECT_EQ((*steps)[4].kind, ScriptStep::Kind::Back);
    EXPECT_EQ((*steps)[5].kind, ScriptStep::Kind::Open);
    EXPECT_EQ((*steps)[6].kind, ScriptStep::Kind::Dump);

    auto keys = parseScript("key:delete;key:return", error);
    ASSERT_TRUE(keys) << error;
    ASSERT_EQ(keys->size(), 2u);
    EXPECT_EQ((*keys)[0].kind, ScriptStep::Kind::Key);
    EXPECT_EQ((*keys)[0].argument, "delete");
    EXPECT_EQ((*keys)[1].argument, "return");

    auto wheel = parseScript("wheel:160,300,-2.5", error);
    ASSERT_TRUE(wheel) << error;
    EXPECT_EQ(wheel->at(0).kind, ScriptStep::Kind::Wheel);
    EXPECT_EQ(wheel->at(0).numbers, (std::vector<double>{160, 300, -2.5}));

    // Each case is rejected: an empty argument, a wrong count of numbers, non-numbers, a negative
    // or non-finite drag time, an unknown step name, an argument on back, a key name other than
    // lowercase "delete" or "return", and a non-finite or too large wheel amount (101 fails while
    // -2.5 above passes).
    for (const char* bad : {"tapText:", "tapAt:1", "tapAt:a,b", "tapAt:1,2,3", "drag:1,2,3", "drag:1,2,3,4,-1",
                            "drag:1,2,3,4,5,6", "drag:1,2,3,nan", "open:", "dump:", "backward", "back:now", "key:",
                            "key:backspace", "key:Delete", "wheel:1,2", "wheel:1,2,3,4", "wheel:1,2,inf",
                            "wheel:1,2,101"}) {
        EXPECT_FALSE(parseScript(bad, error)) << bad;
        // Every rejection must also leave a message in error.
        EXPECT_FALSE(error.empty());
    }

    // A file: one step a line (a ';' is then part of the step), comments and blank lines skipped.
    testsupport::AppEnvironment env;
    const std::string file = env.root() + "/journey.txt";
    // The file has a CRLF comment line, a blank line, an indented step trimmed to "tapText:系统设置",
    // "type:a;b" kept as one step, and an indented comment, which gives four steps.
    testsupport::writeFile(file, "# to the settings and back\r\nwait:2\n\n  tapText:系统设置  \ntype:a;b\n   # done\nback\n");
    auto o = parseOptions({"--script=wait:1", "--script-file=" + file, "--script=shot:x.png"}, error);
    ASSERT_TRUE(o) << error;
    // The 1 + 4 + 1 = 6 steps keep the option order: index 0 comes from the first --script, 1 to 4
    // from the file, and 5 from the last --script.
    ASSERT_EQ(o->script.size(), 6u);
    EXPECT_EQ(o->script[0].argument, "1");
    EXPECT_EQ(o->script[2].argument, "系统设置");
    EXPECT_EQ(o->script[3].argument, "a;b");
    EXPECT_EQ(o->script[4].kind, ScriptStep::Kind::Back);
    EXPECT_EQ(o->script[5].kind, ScriptStep::Kind::Shot);

    testsupport::writeFile(file, "wait:1\n# fine\njump:2\n");
    EXPECT_FALSE(parseOptions({"--script-file=" + file}, error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
    // A missing script file fails, and the message names the file.
    EXPECT_FALSE(parseOptions({"--script-file=" + env.root() + "/none.txt"}, error));
    EXPECT_NE(error.find("none.txt"), std::string::npos) << error;

    auto p = parseOptions({"--print-store", "--root=/tmp/r"}, error);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->printStore);
    // The usage text must mention every step kind and both file and store options.
    for (const char* word : {"tapText:", "tapAt:", "drag:", "wheel:", "back", "open:", "key:delete", "key:return",
                             "dump:", "--script-file=", "--print-store"}) {
        EXPECT_NE(usage().find(word), std::string::npos) << word;
    }
}

// Every name the catalog lists must build a page whose class name is that same name, while unknown
// or empty names build nothing.
TEST(PageCatalog, OpensEveryPageByItsClassName) {
    testsupport::AppEnvironment env;
    const auto names = PageCatalog::names();
    EXPECT_GE(names.size(), 15u);
    for (const auto& name : names) {
        auto page = PageCatalog::make(name);
        ASSERT_TRUE(page) << name;
        EXPECT_EQ(foundation::className(*page), name);
    }
    EXPECT_FALSE(PageCatalog::make("NoSuchPage"));
    EXPECT_FALSE(PageCatalog::make(""));
}

namespace {

// The texts of the views of a dump that a rider can see.
std::vector<std::string> dumpTexts(const Value& dump) {
    std::vector<std::string> out;
    for (const auto& v : dump["views"].arrayItems()) {
        if (v.contains("shown") || v.contains("offScreen")) continue;
        for (const char* key : {"text", "title"}) {
            if (!v[key].stringValue().empty()) out.push_back(v[key].stringValue());
        }
    }
    return out;
}

bool has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

// The class of each page in dump order, which the tests below expect to start with the root page.
std::vector<std::string> pageClasses(const Value& dump) {
    std::vector<std::string> out;
    for (const auto& p : dump["pages"].arrayItems()) out.push_back(p["class"].stringValue());
    return out;
}

}  // namespace

// Adds reading back the dump files a script wrote, on top of DemoCityRun's env and run.
class ScriptedRun : public DemoCityRun {
protected:
    // A file that is missing or not JSON records a test failure and yields an empty Value, so the
    // later lookups in the test still run.
    Value dump(const std::string& name) {
        const auto parsed = net::parseJson(testsupport::readFile(env.root() + "/" + name));
        EXPECT_TRUE(parsed) << name << " is not JSON";
        return parsed ? *parsed : Value();
    }
};

TEST_F(ScriptedRun, ADragPansTheNearbyMapAndTheWheelZoomsIt) {
    const std::string r = env.root() + "/";
    // The final wheel step is at x 400, beyond the 320-wide window, so exactly one failed step is
    // expected.
    EXPECT_EQ(run("wait:3;open:NearByBuildingPage;wait:2;dump:" + r + "before.json;drag:100,300,180,360;"
                  "wheel:160,300,-2;dump:" + r + "after.json;wheel:400,300,1",
                  12),
              1) << "400,300 lies outside the window";
    // Returns the first MBMapView entry, or an empty Value, which the assertion below rejects.
    const auto mapOf = [](const Value& dump) {
        for (const auto& v : dump["views"].arrayItems()) {
            if (v["class"].stringValue() == "MBMapView") return v;
        }
        return Value();
    };
    const Value before = mapOf(dump("before.json")), after = mapOf(dump("after.json"));
    ASSERT_TRUE(before.isDictionary() && after.isDictionary());
    // A wheel amount of -2 takes the zoom from 10 to 8.
    EXPECT_EQ(before["zoom"].doubleValue(), 10);
    EXPECT_EQ(after["zoom"].doubleValue(), 8);
    EXPECT_EQ(before["cityMap"].stringValue(), "built-in");
    // The map moved right and down with the finger: its centre lies west and north of where it was.
    EXPECT_LT(after["center"][0].intValue(), before["center"][0].intValue());
    EXPECT_GT(after["center"][1].intValue(), before["center"][1].intValue());
}

TEST_F(ScriptedRun, ARiderOpensAPageByItsTextDragsItGoesBackAndTheDumpsShowIt) {
    const std::string r = env.root() + "/";
    const int failures =
        run("wait:3;tapText:系统设置;drag:40,450,40,200,0.5;dump:" + r + "settings.json;back;dump:" + r + "home.json",
            10);
    EXPECT_EQ(failures, 0);

    const Value settings = dump("settings.json");
    // The settings page is pushed over the root page, so the dump lists two pages, root first.
    EXPECT_EQ(pageClasses(settings), (std::vector<std::string>{"FirstPageViewController", "settings"}));
    EXPECT_EQ(settings["pages"][1]["title"].stringValue(), "系统设置");
    // Only the top page carries a "top" key.
    EXPECT_TRUE(settings["pages"][1]["top"].boolValue());
    EXPECT_FALSE(settings["pages"][0].contains("top"));
    // The first window number is its width, 320.
    EXPECT_EQ(settings["window"][0].intValue(), 320);
    // The drag moved the page's scroll view up by the finger's way.
    bool scrolled = false;
    for (const auto& v : settings["views"].arrayItems()) {
        // A content offset of 250 equals the finger's way, 450 - 200.
        if (v["class"].stringValue() == "ScrollView" && v["contentOffset"][1].doubleValue() == 250) scrolled = true;
    }
    EXPECT_TRUE(scrolled);
    // The start-page picker, scrolled into view, shows its rows with their texts.
    bool pickerRows = false;
    // When several picker views are dumped, the last one decides pickerRows.
    for (const auto& v : settings["views"].arrayItems()) {
        if (v["class"].stringValue() != "PickerView") continue;
        EXPECT_EQ(v["pickerRows"].count(), 8u);
        EXPECT_EQ(v["selectedRow"].intValue(), 0);
        pickerRows = v["pickerRows"][0].stringValue() == "线路查询";
    }
    EXPECT_TRUE(pickerRows);
    EXPECT_TRUE(has(dumpTexts(settings), "线路查询"));
    const auto settingsTexts = dumpTexts(settings);
    EXPECT_TRUE(has(settingsTexts, "系统设置"));
    // The root page's views lie beneath the pushed page, so their texts are not among the visible
    // ones.
    EXPECT_FALSE(has(settingsTexts, "定制班车"));  // the home page is not on screen

    const Value home = dump("home.json");
    // After back, only the root remains, and it is top again.
    EXPECT_EQ(pageClasses(home), (std::vector<std::string>{"FirstPageViewController"}));
    EXPECT_TRUE(home["pages"][0]["top"].boolValue());
    EXPECT_EQ(home["pages"][0]["title"].stringValue(), "智慧城市.柯岚公交");
    const auto homeTexts = dumpTexts(home);
    for (const char* caption : {"线路查询", "站点查询", "系统设置", "智慧城市.柯岚公交"}) {
        EXPECT_TRUE(has(homeTexts, caption)) << caption;
    }
    // Every view has its place and state; the window comes first, in drawing order.
    const auto& views = home["views"].arrayItems();
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views[0]["class"].stringValue(), "Window");
    EXPECT_EQ(views[0]["depth"].intValue(), 0);
    for (const auto& v : views) {
        ASSERT_EQ(v["frame"].count(), 4u);
        ASSERT_TRUE(v["hidden"].isBool());
        ASSERT_TRUE(v["alpha"].isNumber());
    }
    bool lineButton = false;
    for (const auto& v : views) {
        // Tag 100 is the button checked here, with its image name and a frame width of 80.
        if (v["class"].stringValue() == "Button" && v["tag"].intValue() == 100) {
            lineButton = true;
            EXPECT_EQ(v["image"].stringValue(), "home_line.png");
            EXPECT_EQ(v["frame"][2].intValue(), 80);
        }
    }
    EXPECT_TRUE(lineButton);
}

TEST_F(ScriptedRun, DragStepsSwipeARowToDeleteItAndTurnAPickerWheel) {
    const std::string r = env.root() + "/";
    // The vehicle search stores "柯A" in the history (the vehicle page goes back home); its row is
    // swiped and deleted; then the settings page is dragged up and its start-page wheel turned by a
    // little more than two rows.
    const int failures = run("wait:3;tapTag:102;wait:1;tapTag:9;wait:2;back;wait:1;tapTag:102;wait:1;tapTitle:历史信息;"
                             "drag:250,198,80,198;dump:" + r + "swiped.json;tapTitle:删除;dump:" + r + "deleted.json;"
                             "back;wait:1;tapText:系统设置;wait:1;drag:40,450,40,200,0.5;"
                             "drag:160,480,160,400,0.4;wait:1;dump:" + r + "wheel.json",
                             30);
    EXPECT_EQ(failures, 0);

    // The largest first-section row count over table views without a "shown" key, or -1 when there
    // are none, so the history table is found whichever visible table comes first.
    const auto historyRows = [](const Value& dump) {
        int rows = -1;
        for (const auto& v : dump["views"].arrayItems()) {
            if (v["class"].stringValue() == "TableView" && !v.contains("shown")) {
                rows = std::max(rows, int(v["rowCounts"][0].intValue()));
            }
        }
        return rows;
    };
    const Value swiped = dump("swiped.json");
    EXPECT_TRUE(has(dumpTexts(swiped), "删除"));
    EXPECT_EQ(historyRows(swiped), 1);
    const Value deleted = dump("deleted.json");
    EXPECT_FALSE(has(dumpTexts(deleted), "删除"));
    EXPECT_EQ(historyRows(deleted), 0);

    bool turned = false;
    const Value wheel = dump("wheel.json");
    for (const auto& v : wheel["views"].arrayItems()) {
        // The last picker view in the dump decides the result.
        if (v["class"].stringValue() == "PickerView") turned = v["selectedRow"].intValue() == 2;
    }
    EXPECT_TRUE(turned);
}

TEST_F(ScriptedRun, OpenPushesAPageAndFailedStepsAreCounted) {
    const std::string r = env.root() + "/";
    // The first back pops the page that open:AbuoutUs pushed, so only the second back fails; the
    // dump into the missing none/ directory cannot be written; the later open and dump show that
    // failed steps do not stop the run.
    const int failures = run("wait:3;tapText:没有这个按钮;open:NoSuchPage;tapAt:-5,10;open:AbuoutUs;back;back;"
                             "dump:" + r + "none/x.json;open:MyShouCangList;dump:" + r + "open.json",
                             12);
    // The missing text, the unknown class, the point outside, the second back on the home page and the unwritable file.
    EXPECT_EQ(failures, 5);
    const Value opened = dump("open.json");
    // The opened page is pushed over the root page.
    EXPECT_EQ(pageClasses(opened), (std::vector<std::string>{"FirstPageViewController", "MyShouCangList"}));
    EXPECT_TRUE(has(dumpTexts(opened), "我的收藏"));
}

namespace {

// Where the drawn keys of a keyboard kind stand in the program's window, by
// label ("x,y" of their middles), as the dump of a run would show them.
std::map<std::string, std::string> keyPoints(ui::KeyboardType kind) {
    // A window of the main screen's size with a focused field of the given keyboard type makes the
    // keyboard lay out its keys, and their middles become tap points for a script.
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto field = std::make_shared<ui::TextField>(ui::Rect{0, 0, 100, 30});
    field->setKeyboardType(kind);
    window->addSubview(field);
    field->becomeFirstResponder();
    std::map<std::string, std::string> out;
    for (const auto& k : ui::Keyboard::keys(*window)) {
        out[k.label] = foundation::formatReal(k.frame.center().x) + "," + foundation::formatReal(k.frame.center().y);
    }
    // The field gives up first responder before the window is dropped.
    field->resignFirstResponder();
    return out;
}

// Returns the first view of that class and tag that has no "shown" key, or null; the pointer
// points into dump and lives only as long as it does.
const Value* viewWithTag(const Value& dump, const std::string& cls, int tag) {
    for (const auto& v : dump["views"].arrayItems()) {
        if (v["class"].stringValue() == cls && v["tag"].intValue() == tag && !v.contains("shown")) return &v;
    }
    return nullptr;
}

// The labels of the drawn keyboard keys, in dump order.
std::vector<std::string> keyLabels(const Value& dump) {
    std::vector<std::string> out;
    for (const auto& k : dump["keyboard"]["keys"].arrayItems()) out.push_back(k["label"].stringValue());
    return out;
}

}  // namespace

TEST_F(ScriptedRun, TheDrawnKeysTypeALineNameAndKeyStepsEmptyAField) {
    auto letters = keyPoints(ui::KeyboardType::Default);
    auto digits = keyPoints(ui::KeyboardType::NumbersAndPunctuation);
    const std::string r = env.root() + "/";
    // On the bus query page: K2 on the drawn keys, then deleted again on them.
    const std::string query = "wait:3;tapText:线路查询;wait:1;tapTag:5;dump:" + r + "digits.json;tapAt:" + digits["ABC"] +
                              ";tapAt:" + letters["⇧"] + ";tapAt:" + letters["k"] + ";tapAt:" + letters["123"] +
                              ";tapAt:" + digits["2"] + ";dump:" + r + "k2.json;tapAt:" + digits["删除"] +
                              ";tapAt:" + digits["删除"] + ";dump:" + r + "deleted.json;key:return;dump:" + r +
                              "returned.json;back";
    // On the trip page: a typed station name, emptied by the delete step.
    const std::string trip = ";tapText:出行导乘;wait:1;tapTag:12;type:柯;wait:1;dump:" + r +
                             "typed.json;key:delete;dump:" + r + "emptied.json";
    EXPECT_EQ(run(query + trip, 30), 0);

    const Value before = dump("digits.json");
    // The field with tag 5 opens the digits layout first.
    EXPECT_EQ(before["keyboard"]["layout"].stringValue(), "digits");
    const auto labels = keyLabels(before);
    EXPECT_TRUE(has(labels, "完成"));  // the field's return key
    EXPECT_FALSE(has(labels, "换行"));

    const Value typed = dump("k2.json");
    ASSERT_TRUE(viewWithTag(typed, "TextField", 5));
    EXPECT_EQ((*viewWithTag(typed, "TextField", 5))["text"].stringValue(), "K2");
    // The typed text brings up a suggestion that names the line.
    EXPECT_TRUE(has(dumpTexts(typed), "K2路"));

    const Value deleted = dump("deleted.json");
    EXPECT_EQ((*viewWithTag(deleted, "TextField", 5))["text"].stringValue(), "");
    EXPECT_FALSE(viewWithTag(deleted, "RowListView", 101));  // an empty field shows no suggestions
    EXPECT_TRUE(deleted.contains("keyboard"));
    EXPECT_FALSE(dump("returned.json").contains("keyboard"));  // the return key closed it

    const Value tripTyped = dump("typed.json");
    // One typed character brings up list 118, and the delete key step empties the field again and
    // removes the list.
    EXPECT_EQ((*viewWithTag(tripTyped, "TextField", 12))["text"].stringValue(), "柯");
    EXPECT_TRUE(viewWithTag(tripTyped, "RowListView", 118));
    const Value emptied = dump("emptied.json");
    EXPECT_EQ((*viewWithTag(emptied, "TextField", 12))["text"].stringValue(), "");
    EXPECT_FALSE(viewWithTag(emptied, "RowListView", 118));
}

// A 320x480 window holds a hidden label with a child, a label at x 400 past the right edge, a
// label with alpha 0, a field with a placeholder, and an image view with a missing image.
TEST(ViewTreeDump, MarksHiddenTransparentAndOffScreenViews) {
    testsupport::AppEnvironment env;
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 480});
    window->makeKeyAndVisible();
    auto hidden = std::make_shared<ui::Label>(ui::Rect{0, 0, 100, 20});
    hidden->setText("藏");
    hidden->setHidden(true);
    auto inside = std::make_shared<ui::Label>(ui::Rect{0, 0, 50, 20});
    inside->setText("里");
    hidden->addSubview(inside);
    auto away = std::make_shared<ui::Label>(ui::Rect{400, 0, 100, 20});
    away->setText("外");
    auto clear = std::make_shared<ui::Label>(ui::Rect{0, 100, 100, 20});
    clear->setText("透");
    clear->setAlpha(0);
    auto field = std::make_shared<ui::TextField>(ui::Rect{0, 40, 200, 30});
    field->setPlaceholder("输入线路");
    auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 80, 20, 20});
    picture->setImageNamed("no-such-picture");
    for (auto v : std::initializer_list<std::shared_ptr<ui::View>>{hidden, away, clear, field, picture}) window->addSubview(v);

    const Value tree = display::viewTree(*window);
    // Returns the first view whose key holds text equal to value, or an empty Value.
    auto find = [&](const char* key, const std::string& value) {
        for (const auto& v : tree["views"].arrayItems()) {
            if (v[key].isText() && v[key].stringValue() == value) return v;
        }
        return Value();
    };
    auto node = [&](const std::string& text) { return find("text", text); };
    // A hidden view gets hidden true plus a "shown" key set to false; its child is not hidden
    // itself but still gets "shown", and has depth 2 (window 0, hidden label 1).
    EXPECT_TRUE(node("藏")["hidden"].boolValue());
    EXPECT_FALSE(node("藏")["shown"].boolValue());
    EXPECT_TRUE(node("藏").contains("shown"));
    EXPECT_FALSE(node("里")["hidden"].boolValue());
    EXPECT_TRUE(node("里").contains("shown"));  // its parent hides it
    EXPECT_EQ(node("里")["depth"].intValue(), 2);
    EXPECT_TRUE(node("透").contains("shown"));
    EXPECT_FALSE(node("透")["hidden"].boolValue());
    EXPECT_EQ(node("透")["alpha"].intValue(), 0);
    // An off-screen view is marked offScreen but gets no "shown" key.
    EXPECT_TRUE(node("外")["offScreen"].boolValue());
    EXPECT_FALSE(node("外").contains("shown"));
    EXPECT_EQ(find("class", "TextField")["placeholder"].stringValue(), "输入线路");
    // An image name that loads nothing is kept and flagged imageMissing.
    EXPECT_TRUE(find("image", "no-such-picture")["imageMissing"].boolValue());
    EXPECT_EQ(tree["pages"].count(), 0u);  // no page in this window
}

// ---- --print-store

class PrintStore : public testsupport::AppTest {
protected:
    std::string root() const { return env.root(); }
    std::string path() const { return Program::storePath(root()); }
    // Runs printStore with string streams, hands back both texts, and returns the exit status.
    int print(std::string& out, std::string& err) {
        std::ostringstream o, e;
        const int status = Program::printStore(root(), o, e);
        out = o.str();
        err = e.str();
        return status;
    }
};

TEST_F(PrintStore, PrintsEveryKindOfValueAsItIsKept) {
    // The test environment's store is the program's store below the same root.
    auto store = foundation::UserDefaults::standard();
    // The store must live at the path Program::storePath gives for this root, or printStore would
    // read another file.
    ASSERT_EQ(store->path(), path());
    // Seven values, one of each kind: integer, real, whole real, bool, text with a newline and
    // quotes, null, and a nested array.
    store->setObject(Value(30), "RefreshInterval");
    store->setObject(Value(2.5), "Real");
    store->setObject(Value(30.0), "WholeReal");
    store->setObject(Value(true), "IsHideNewsBar");
    store->setObject(Value("1路\n\"快线\""), "Text");
    store->setObject(Value::null(), "Null");
    store->setObject(Value::array({Value("a"), Value(1), Value::dictionary({{"StationID", Value("12")}})}),
                     "FavouriteStation");
    const std::string before = testsupport::readFile(path());

    std::string out, err;
    ASSERT_EQ(print(out, err), 0) << err;
    const auto printed = net::parseJson(out);
    ASSERT_TRUE(printed) << out;
    EXPECT_EQ(printed->count(), 7u);
    EXPECT_TRUE((*printed)["RefreshInterval"].isInteger());
    EXPECT_TRUE((*printed)["Real"].isReal());
    EXPECT_TRUE((*printed)["WholeReal"].isReal());  // printed as 30.0, not 30
    EXPECT_TRUE((*printed)["IsHideNewsBar"].isBool());
    EXPECT_EQ((*printed)["Text"].stringValue(), "1路\n\"快线\"");
    EXPECT_TRUE((*printed)["Null"].isNull());
    EXPECT_EQ((*printed)["FavouriteStation"][2]["StationID"].stringValue(), "12");
    // The printed JSON must equal the store's whole contents.
    EXPECT_EQ(*printed, store->dictionaryRepresentation());
    // One key a line.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 9);
    // Printing must leave the store file unchanged.
    EXPECT_EQ(testsupport::readFile(path()), before);
}

TEST_F(PrintStore, ADamagedStoreIsReportedAndLeftAsItIs) {
    foundation::UserDefaults::standard()->setObject(Value("a favourite"), "FavouriteRouteStation");
    const std::string good = testsupport::readFile(path());
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Four damaged stores: the last 3 bytes cut off, one middle byte with its 0x20 bit flipped, an
    // empty file, and valid JSON that is not in the store's format.
    for (const Case& c : {Case{"truncated", good.substr(0, good.size() - 3)},
                          Case{"one byte changed", [&] {
                                   std::string b = good;
                                   b[b.size() / 2] ^= 0x20;
                                   return b;
                               }()},
                          Case{"empty", ""}, Case{"not a store", "{\"RefreshInterval\":30}"}}) {
        testsupport::writeFile(path(), c.bytes);
        std::string out, err;
        // Each case gives status 1, "damaged" on the error stream, and nothing on the output
        // stream.
        EXPECT_EQ(print(out, err), 1) << c.name;
        EXPECT_NE(err.find("damaged"), std::string::npos) << c.name << ": " << err;
        EXPECT_TRUE(out.empty()) << c.name;
        // Left on disk as it was, and nothing quarantined.
        EXPECT_EQ(testsupport::readFile(path()), c.bytes) << c.name;
        EXPECT_FALSE(fs::exists(path() + ".damaged-1")) << c.name;
    }

    // A whole store that no open reaches.
    testsupport::writeFile(path(), good);
    // Every open fails with EIO; the fault is cleared right after the call so later opens are
    // unaffected.
    foundation::UserDefaults::setOpenFaultForTesting([](const std::string&) { return EIO; });
    std::string out, err;
    EXPECT_EQ(print(out, err), 1);
    foundation::UserDefaults::setOpenFaultForTesting({});
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(testsupport::readFile(path()), good);
    EXPECT_FALSE(fs::exists(path() + ".damaged-1"));
}

TEST_F(PrintStore, LargeValuesInFilesOfTheirOwnArePrintedAndADamagedOneIsReported) {
    auto store = foundation::UserDefaults::standard();
    std::string routes = R"({"RouteList":[)";
    // 400 route records make a text at least kOwnFileFrom long, so the store keeps it in a file of
    // its own beside the store file.
    for (int n = 1; n <= 400; ++n) routes += (n > 1 ? "," : "") + foundation::format(R"({"RouteID":%d,"RouteName":"%d路"})", n, n);
    routes += "]}";
    ASSERT_GE(routes.size(), foundation::UserDefaults::kOwnFileFrom);
    store->setObject(Value(routes), "allBusInfo");
    store->setObject(Value(15), "RefreshInterval");
    std::vector<fs::path> valueFiles;
    for (const auto& e : fs::directory_iterator(fs::path(path()).parent_path())) {
        if (e.path() != fs::path(path())) valueFiles.push_back(e.path());
    }
    // Exactly one file other than the store must appear in the store's directory.
    ASSERT_EQ(valueFiles.size(), 1u);

    std::string out, err;
    ASSERT_EQ(print(out, err), 0) << err;
    EXPECT_EQ(net::parseJson(out), store->dictionaryRepresentation());
    // Two keys plus two brace lines make 4 newlines.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 4);

    // A damaged value file: the other values print, the damage is reported, nothing changes.
    std::string spoiled = testsupport::readFile(valueFiles[0].string());
    // Flipping the 0x20 bit of a middle byte damages the value file only.
    spoiled[spoiled.size() / 2] ^= 0x20;
    testsupport::writeFile(valueFiles[0].string(), spoiled);
    const std::string storeBytes = testsupport::readFile(path());
    EXPECT_EQ(print(out, err), 1);
    // The intact value still prints, but the status is 1 and the error names the quoted key.
    EXPECT_EQ(net::parseJson(out), Value::dictionary({{"RefreshInterval", Value(15)}}));
    EXPECT_NE(err.find("\"allBusInfo\""), std::string::npos) << err;
    EXPECT_NE(err.find("damaged"), std::string::npos) << err;
    EXPECT_EQ(testsupport::readFile(valueFiles[0].string()), spoiled);
    EXPECT_EQ(testsupport::readFile(path()), storeBytes);
    EXPECT_FALSE(fs::exists(valueFiles[0].string() + ".damaged-1"));
}

// A root that does not exist prints "{}" with status 0, and the root directory is not created.
TEST_F(PrintStore, NoStoreYetPrintsAnEmptyStoreAndMakesNothing) {
    const std::string fresh = env.root() + "/never-started";
    std::ostringstream out, err;
    EXPECT_EQ(Program::printStore(fresh, out, err), 0);
    EXPECT_EQ(out.str(), "{}\n");
    EXPECT_FALSE(fs::exists(fresh));
}
