// The map kit's region tree: the kit's own data (a province of the served
// city and its neighbours), what a damaged data file gives, and the test
// driver's tree; and the category names the kit's places carry.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "mapkit/MBPoiQuery.h"
#include "mapkit/MBRegionTree.h"
#include "net/Json.h"
#include "shell/AppConfig.h"
#include "support/AppEnvironment.h"
#include "ui/Image.h"

namespace {

using mapkit::MBPoiQuery;
using mapkit::MBRegionNode;
using mapkit::MBRegionTree;
using mapkit::MBRegionTreeNode;

// Each test starts and ends on the kit's own region data, so a data file or a driver tree set by
// one test never reaches the next; the place query is reset too when a test ends.
class RegionTreeTest : public testsupport::AppTest {
protected:
    void SetUp() override { MBRegionTree::reset(); }
    void TearDown() override {
        MBRegionTree::reset();
        MBPoiQuery::reset();
    }
    // Writes binary so the text goes to disk byte for byte. The stream is a temporary that closes
    // at the end of the statement, so the file is complete before its path is handed to
    // setDataFile.
    std::string writeFile(const std::string& name, const std::string& text) {
        const std::string path = env.root() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Every node below the root as "name(id):children", depth first.
    static std::vector<std::string> walk() {
        std::vector<std::string> out;
        const auto root = MBRegionTree::root();
        if (!root) return out;
        // Iterative depth-first walk from the root's id, asking the tree for each node's children
        // by id.
        std::vector<int> todo{root->nodeId};
        std::set<int> seen;
        // The walk stops once 100 ids are collected.
        while (!todo.empty() && out.size() < 100) {
            const int id = todo.back();
            todo.pop_back();
            const auto children = MBRegionTree::children(id);
            // Children go on the stack last first so the first child is popped first: children 1
            // and 2 push 2 then 1, and 1 is listed before 2.
            for (auto it = children.rbegin(); it != children.rend(); ++it) todo.push_back(it->nodeId);
            // The root is expanded but not listed, so a root without children gives an empty
            // vector.
            if (id == root->nodeId) continue;
            out.push_back(std::to_string(id));
        }
        return out;
    }
};

TEST_F(RegionTreeTest, TheKitsTreeHoldsTheServedCityAndItsNeighboursInOneProvince) {
    const auto root = MBRegionTree::root();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->childCount, 1);
    const auto provinces = MBRegionTree::children(root->nodeId);
    ASSERT_EQ(provinces.size(), 1u);
    EXPECT_EQ(provinces[0].chineseName, "岚江省");
    const auto cities = MBRegionTree::children(provinces[0].nodeId);
    ASSERT_EQ(provinces[0].childCount, int(cities.size()));
    ASSERT_GE(cities.size(), 3u);
    // The first city is the one the app serves, with the region id the app's config gives and no
    // children.
    EXPECT_EQ(cities[0], (MBRegionNode{"柯岚市", AppConfig().mapRegionId(), 0}));
    for (const auto& c : cities) {
        EXPECT_EQ(c.childCount, 0) << c.chineseName;
        EXPECT_TRUE(MBRegionTree::children(c.nodeId).empty());
    }
    // An id the tree does not hold gives no children rather than failing.
    EXPECT_TRUE(MBRegionTree::children(987654).empty());
}

TEST_F(RegionTreeTest, TheKitsPlacesCarryTheirCategoryNames) {
    const std::vector<std::string> named = {"美食", "住宿", "银行", "休闲娱乐"};
    for (int i = 0; i < int(named.size()); ++i) EXPECT_EQ(MBPoiQuery::categoryName(i), named[std::size_t(i)]);
    // Indices on either side of the named range give no name.
    EXPECT_FALSE(MBPoiQuery::categoryName(-1));
    EXPECT_FALSE(MBPoiQuery::categoryName(1000));
    // Every place of the kit's data has a category the kit names.
    std::ifstream in(ui::Resources::pathFor(MBPoiQuery::kDataFileName), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const auto data = net::parseJson(text.str());
    ASSERT_TRUE(data && (*data)["places"].isArray());
    ASSERT_FALSE((*data)["places"].arrayItems().empty());
    std::set<int> used;
    for (const auto& p : (*data)["places"].arrayItems()) {
        // The place's name is printed so a failing place can be found in the data.
        ASSERT_TRUE(p["category"].isInteger()) << p["name"].description();
        EXPECT_TRUE(MBPoiQuery::categoryName(int(p["category"].intValue()))) << p["name"].description();
        used.insert(int(p["category"].intValue()));
    }
    // Each named category is carried by at least one place of the data.
    for (int i = 0; i < int(named.size()); ++i) EXPECT_TRUE(used.count(i)) << named[std::size_t(i)];
}

TEST_F(RegionTreeTest, ADamagedDataFileLeavesOutWhatCannotBeRead) {
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::string> ids;  // below the root, depth first; empty with rootless
        bool hasRoot;
    };
    // In the repeated-id case, child 1 is kept, its children 0 and 1 are dropped as seen ids, and
    // its child 2 is kept; the root's later child 2 is then dropped, so the walk gives "1", "2". A
    // string id, a number as a name or an id past 32 bits drops the node with its subtree.
    const Case cases[] = {
        {"no regions", R"({"places": []})", {}, false},
        {"not an object", R"({"regions": [1, 2]})", {}, false},
        {"not JSON", "{\"regions\": {\"id\": 0,", {}, false},
        {"root without a name", R"({"regions": {"id": 0, "children": [{"id": 1, "name": "甲"}]}})", {}, false},
        {"a child without id or name goes with its subtree",
         R"({"regions": {"id": 0, "name": "根", "children": [
              {"name": "无号", "children": [{"id": 5, "name": "戊"}]},
              {"id": "2", "name": "字号"},
              {"id": 3, "name": 7},
              {"id": 1, "name": "甲"}]}})",
         {"1"}, true},
        {"a repeated id is kept once: no endless walk",
         R"({"regions": {"id": 0, "name": "根", "children": [
              {"id": 1, "name": "甲", "children": [{"id": 0, "name": "又根"}, {"id": 1, "name": "又甲"}, {"id": 2, "name": "乙"}]},
              {"id": 2, "name": "又乙"}]}})",
         {"1", "2"}, true},
        {"children that are not a list make a leaf", R"({"regions": {"id": 0, "name": "根", "children": {"id": 1}}})",
         {}, true},
        {"an id beyond 32 bits", R"({"regions": {"id": 0, "name": "根", "children": [{"id": 4294967297, "name": "大"}]}})",
         {}, true},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file, regions0.json, regions1.json and so on, so every call names
        // a new path.
        MBRegionTree::setDataFile(writeFile("regions" + std::to_string(k++) + ".json", c.json));
        EXPECT_EQ(MBRegionTree::root().has_value(), c.hasRoot);
        EXPECT_EQ(walk(), c.ids);
    }
    // A path with no file behind it leaves the tree without a root.
    MBRegionTree::setDataFile(env.root() + "/missing.json");
    EXPECT_FALSE(MBRegionTree::root());
}

TEST_F(RegionTreeTest, ATreeDeeperThanTheLimitIsCut) {
    // Builds a chain 40 levels deep: the root at depth 0, then one child per level down to depth
    // 39.
    MBRegionTreeNode root{0, "根", {}};
    MBRegionTreeNode* at = &root;
    for (int depth = 1; depth < 40; ++depth) {
        at->children.push_back({depth, "层" + std::to_string(depth), {}});
        // Each children vector gets only one push_back, so the pointer into the parent's vector
        // stays valid while the chain grows below it.
        at = &at->children.back();
    }
    MBRegionTree::setTree(root);
    // The walk leaves out the root, so a tree cut to kMaxDepth levels lists kMaxDepth - 1 nodes.
    EXPECT_EQ(walk().size(), std::size_t(MBRegionTree::kMaxDepth - 1));
}

TEST_F(RegionTreeTest, TheDriversTreeStandsUntilReset) {
    // The second child repeats id 8, so only "甲" is kept and the root counts one child.
    MBRegionTree::setTree(MBRegionTreeNode{7, "根", {{8, "甲", {}}, {8, "重号", {}}}});
    ASSERT_TRUE(MBRegionTree::root());
    EXPECT_EQ(MBRegionTree::root()->childCount, 1);
    EXPECT_EQ(MBRegionTree::children(7), (std::vector<MBRegionNode>{{"甲", 8, 0}}));
    // Setting no tree leaves no root until reset brings back the kit's own data, whose root is
    // "全国".
    MBRegionTree::setTree(std::nullopt);
    EXPECT_FALSE(MBRegionTree::root());
    MBRegionTree::reset();
    ASSERT_TRUE(MBRegionTree::root());
    EXPECT_EQ(MBRegionTree::root()->chineseName, "全国");
}

}  // namespace
