#pragma once

// The map kit's region tree: the regions its place search can be held to
// (a country, its provinces, their cities), each a node with a Chinese name,
// a node id (the region id of MBPoiQuery::setRegionId) and children.
//
// The tree comes from the kit's place data file (MBPoiQuery::kDataFileName
// among the app's resources unless setDataFile names another), its member
// "regions":
//   {"id": int, "name": text, "children": [node...]}
// A node without an integer id or a text name is left out with everything
// below it; so is a node whose id an earlier node already has, so that every
// id names one node and a walk down the tree always ends. A missing or
// unreadable file, or one without "regions", gives an empty tree.
// Main thread only.

#include <optional>
#include <string>
#include <vector>

namespace mapkit {

// One region as a reader sees it.
struct MBRegionNode {
    std::string chineseName;
    int nodeId = 0;
    int childCount = 0;
    bool operator==(const MBRegionNode&) const = default;
};

// A whole tree, as the data holds it and as a test hands one in.
struct MBRegionTreeNode {
    int nodeId = 0;
    std::string chineseName;
    std::vector<MBRegionTreeNode> children;
};

class MBRegionTree {
public:
    // Deeper nodes than this are left out.
    static constexpr int kMaxDepth = 16;

    // The root; nothing for an empty tree.
    static std::optional<MBRegionNode> root();
    // The children of the node with that id, in the data's order; none for
    // a leaf or an id the tree does not hold.
    static std::vector<MBRegionNode> children(int nodeId);

    // ---- Back ends
    // The data file; "" for the one among the app's resources.
    static void setDataFile(const std::string& path);
    // Replaces the tree (nothing: an empty tree) until reset.
    static void setTree(std::optional<MBRegionTreeNode> tree);
    // Back to the tree of the resources' data file.
    static void reset();
};

}  // namespace mapkit
