/*
 * Loads the region tree from the place data's JSON, flattens it into a map keyed by id, and
 * answers root and child lookups from that map. All state lives in one function-local RegionState.
 * A test tree set by setTree wins over the file, and the file is read again only when the resolved
 * path differs from the one last loaded. readNode drops malformed or too-deep nodes while parsing,
 * and flatten then drops repeated ids, so every child id the map lists has an entry of its own.
 */
#include "mapkit/MBRegionTree.h"

#include <fstream>
#include <map>
#include <cstdint>
#include <sstream>

#include "foundation/Log.h"
#include "mapkit/MBPoiQuery.h"
#include "net/Json.h"
#include "ui/Image.h"

namespace mapkit {

namespace {

// The tree flattened: each id once, with the ids of its children.
struct FlatTree {
    struct Entry {
        std::string name;
        std::vector<int> children;
    };
    std::optional<int> root;
    std::map<int, Entry> nodes;
};

// Once set, replaced stays in force until reset, even when it holds an empty tree.
struct RegionState {
    std::optional<FlatTree> replaced;  // set by a test
    std::string dataFile;  // "" for the resources' file
    std::optional<FlatTree> fromData;
    std::string loadedFrom;
};

RegionState& regionState() {
    static RegionState s;
    return s;
}

// Adds node and what lies below it; false (nothing added) for a node whose id is taken or too deep.
bool flatten(const MBRegionTreeNode& node, int depth, FlatTree& into) {
    // A node refused here takes its whole subtree with it, and its parent leaves it out of its
    // child list. In the chain 1 → 2 → 2 the inner 2 is refused, so node 2 lists no children.
    if (depth >= MBRegionTree::kMaxDepth || into.nodes.count(node.nodeId)) return false;
    // The entry is made before the children are walked, so an id repeated further down is already
    // taken.
    into.nodes[node.nodeId].name = node.chineseName;
    std::vector<int> kept;
    for (const auto& child : node.children) {
        if (flatten(child, depth + 1, into)) kept.push_back(child.nodeId);
    }
    into.nodes[node.nodeId].children = std::move(kept);
    return true;
}

FlatTree flatTree(const MBRegionTreeNode& root) {
    FlatTree tree;
    if (flatten(root, 0, tree)) tree.root = root.nodeId;
    return tree;
}

std::optional<MBRegionTreeNode> readNode(const foundation::Value& v, int depth) {
    // This depth limit matches the one in flatten, so a parsed tree is already within kMaxDepth
    // when it is flattened.
    if (depth >= MBRegionTree::kMaxDepth || !v.isDictionary() || !v["id"].isInteger() || !v["name"].isText()) {
        return std::nullopt;
    }
    const std::int64_t id = v["id"].intValue();
    // An id that does not fit in an int is dropped rather than narrowed, and its children go with
    // it.
    if (id < INT32_MIN || id > INT32_MAX) return std::nullopt;
    MBRegionTreeNode node{int(id), v["name"].stringValue(), {}};
    // A missing or non-array children member makes the node a leaf; bad children are skipped one
    // at a time.
    if (v["children"].isArray()) {
        for (const auto& c : v["children"].arrayItems()) {
            if (auto child = readNode(c, depth + 1)) node.children.push_back(std::move(*child));
        }
    }
    return node;
}

FlatTree readTree(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // If the file fails to open, parsing is skipped, and the empty tree is returned after a log
    // line.
    if (in) text << in.rdbuf();
    const auto parsed = in ? net::parseJson(text.str()) : std::nullopt;
    if (!parsed || !parsed->isDictionary()) {
        foundation::log("MBRegionTree: the place data " + path + " cannot be read; the region tree is empty");
        return {};
    }
    const auto root = readNode((*parsed)["regions"], 0);
    if (!root) {
        foundation::log("MBRegionTree: the place data holds no region tree");
        return {};
    }
    return flatTree(*root);
}

const FlatTree& tree() {
    auto& s = regionState();
    if (s.replaced) return *s.replaced;
    // An empty data file name means the resource file; a resource lookup that yields an empty path
    // gives an empty tree without reading from disk.
    const std::string path = s.dataFile.empty() ? ui::Resources::pathFor(MBPoiQuery::kDataFileName) : s.dataFile;
    // The file is read again only when the resolved path differs from the last one loaded, so
    // setDataFile takes effect on the next lookup.
    if (!s.fromData || s.loadedFrom != path) {
        s.fromData = path.empty() ? FlatTree{} : readTree(path);
        s.loadedFrom = path;
    }
    return *s.fromData;
}

MBRegionNode nodeOf(const FlatTree& t, int id) {
    // at() finds every id reached through the tree, because the root and every listed child were
    // added by flatten.
    const auto& entry = t.nodes.at(id);
    return {entry.name, id, int(entry.children.size())};
}

}  // namespace

std::optional<MBRegionNode> MBRegionTree::root() {
    const FlatTree& t = tree();
    if (!t.root) return std::nullopt;
    return nodeOf(t, *t.root);
}

std::vector<MBRegionNode> MBRegionTree::children(int nodeId) {
    const FlatTree& t = tree();
    std::vector<MBRegionNode> out;
    const auto it = t.nodes.find(nodeId);
    if (it == t.nodes.end()) return out;
    for (int child : it->second.children) out.push_back(nodeOf(t, child));
    return out;
}

void MBRegionTree::setTree(std::optional<MBRegionTreeNode> replacement) {
    // A missing replacement installs an empty tree rather than falling back to the file.
    regionState().replaced = replacement ? flatTree(*replacement) : FlatTree{};
}

void MBRegionTree::setDataFile(const std::string& path) { regionState().dataFile = path; }

// Clears all four members, so the next lookup reads the resource file again.
void MBRegionTree::reset() {
    auto& s = regionState();
    s.dataFile.clear();
    s.replaced.reset();
    s.fromData.reset();
    s.loadedFrom.clear();
}

}  // namespace mapkit
