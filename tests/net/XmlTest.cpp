/*
 * Tests for the XML reader: XmlDocument::parse turns bytes into a document, or into null on
 * malformed input, and select runs an XPath expression and keeps only the elements it reaches. The
 * tests check that children hold elements only, that attributes keep source order, that names drop
 * their prefix, and that textContent joins descendant text untrimmed. Each test parses its own
 * copy of the plan reply through plan(). Hostile documents must not have entities expanded or
 * loaded, and no failure may write to stderr on any thread.
 */
#include "net/Xml.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using net::XmlDocument;
using net::XmlElement;

// The shape of a transfer-plan reply.
const char* const kPlan = R"(<?xml version="1.0" encoding="UTF-8"?>
<result>
  <!-- plan 1 -->
  <bus z="1" a="2" m="&amp;&#x67EF;">
    <item><line>1路  xx</line><station>柯岚站</station></item>
    text between
    <item><line>K2</line><station><![CDATA[东门 & 西门]]></station><?note x?></item>
  </bus>
  <walkroutes><walk distance="120">  步行 120 米 </walk></walkroutes>
  <item><line>top</line></item>
</result>)";

// This uses EXPECT rather than ASSERT because gtest's ASSERT macros can only return from a void
// function. Callers repeat the check with ASSERT_NE before they dereference.
std::unique_ptr<XmlDocument> plan() {
    auto doc = XmlDocument::parse(kPlan);
    EXPECT_NE(doc, nullptr);
    return doc;
}

std::vector<std::string> names(const std::vector<XmlElement>& elements) {
    std::vector<std::string> result;
    for (const auto& e : elements) result.push_back(e.name());
    return result;
}

// A leaf reads as "name=text", any other element as its name.
std::vector<std::string> leaves(const std::vector<XmlElement>& elements) {
    std::vector<std::string> result;
    // children() counts elements only, so an element holding just text or CDATA reads as a leaf.
    // For example, <line>K2</line> gives "line=K2".
    for (const auto& e : elements) result.push_back(e.children().empty() ? e.name() + "=" + e.textContent() : e.name());
    return result;
}

TEST(XmlTest, SelectGivesElementsInDocumentOrder) {
    const auto doc = plan();
    ASSERT_NE(doc, nullptr);
    // Results come in document order, whatever the expression's order: "//walk | //bus" gives bus
    // first. Attribute, text, comment, number and string results reach no element, so they give an
    // empty list, as do malformed expressions. The last case is built with length 12 so its NUL
    // byte stays inside, and the expression must not be read as "//walk".
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"//item/line", {"line=1路  xx", "line=K2", "line=top"}},
        {"//item", {"item", "item", "item"}},
        {"/result/bus/item/station", {"station=柯岚站", "station=东门 & 西门"}},
        {"//walk | //bus", {"bus", "walk=  步行 120 米 "}},
        {"//walk[@distance='120']", {"walk=  步行 120 米 "}},
        {"//line[text()='K2']/..", {"item"}},
        {"/result/bus/@a", {}},
        {"//station/text()", {}},
        {"//comment()", {}},
        {"count(//item)", {}},
        {"string(//line)", {}},
        {"//nothing", {}},
        {"//item[", {}},
        {"///", {}},
        {"", {}},
        {std::string("//walk\0//bus", 12), {}},
    };
    for (const auto& [xpath, expected] : cases) {
        // The trace names the expression in any failure message from this iteration.
        SCOPED_TRACE(xpath);
        EXPECT_EQ(expected, leaves(doc->select(xpath)));
    }
}

TEST(XmlTest, ChildrenAreElementsOnly) {
    const auto doc = plan();
    ASSERT_NE(doc, nullptr);
    const XmlElement root = doc->root();
    EXPECT_EQ("result", root.name());
    // The comment and the whitespace between elements are not children.
    EXPECT_EQ((std::vector<std::string>{"bus", "walkroutes", "item"}), names(root.children()));
    const auto items = doc->select("//bus/item");
    ASSERT_EQ(2u, items.size());
    // The processing instruction after station is not a child either.
    EXPECT_EQ((std::vector<std::string>{"line", "station"}), names(items[1].children()));
    EXPECT_TRUE(items[1].children()[1].children().empty());  // CDATA only
}

TEST(XmlTest, AttributesInDocumentOrder) {
    const auto doc = plan();
    ASSERT_NE(doc, nullptr);
    const auto bus = doc->select("//bus");
    ASSERT_EQ(1u, bus.size());
    // Attributes keep source order (z, a, m), not sorted order. Both the predefined entity and the
    // character reference in m are decoded.
    const std::vector<std::pair<std::string, std::string>> expected = {{"z", "1"}, {"a", "2"}, {"m", "&柯"}};
    EXPECT_EQ(expected, bus[0].attributes());
    EXPECT_EQ("2", bus[0].attribute("a"));
    EXPECT_EQ("&柯", bus[0].attribute("m"));
    // A missing attribute gives nullopt, which differs from an empty value.
    EXPECT_EQ(std::nullopt, bus[0].attribute("distance"));
    EXPECT_TRUE(doc->root().attributes().empty());
}

TEST(XmlTest, TextContentIncludesDescendantsUntrimmed) {
    const auto doc = plan();
    ASSERT_NE(doc, nullptr);
    const auto items = doc->select("//item");
    ASSERT_EQ(3u, items.size());
    // Descendant text is joined with no separator, and the double space inside the line is kept.
    EXPECT_EQ("1路  xx柯岚站", items[0].textContent());
    EXPECT_EQ("K2东门 & 西门", items[1].textContent());
    // The root's text keeps each whitespace run between tags and includes the CDATA content. It
    // leaves out the comment and the processing instruction.
    EXPECT_EQ("\n  \n  \n    1路  xx柯岚站\n    text between\n    K2东门 & 西门\n  \n  "
              "  步行 120 米 \n  top\n",
              doc->root().textContent());
}

TEST(XmlTest, NamesAreLocalNames) {
    // Prefixes are dropped from element and attribute names, and the xmlns declaration is not
    // reported as an attribute.
    const auto doc = XmlDocument::parse(R"(<p:r xmlns:p="urn:kelan"><p:item p:k="v" w="x"/></p:r>)");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ("r", doc->root().name());
    const auto children = doc->root().children();
    ASSERT_EQ(1u, children.size());
    EXPECT_EQ("item", children[0].name());
    EXPECT_EQ("v", children[0].attribute("k"));
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"k", "v"}, {"w", "x"}}), children[0].attributes());
}

TEST(XmlTest, MalformedInputGivesNoDocument) {
    // The cases cover empty input, non-XML, unclosed or mismatched tags, two roots, an undeclared
    // entity, a duplicate attribute, a NUL byte, bytes that cannot start a document, and an HTML
    // error page whose hr tag is never closed.
    const std::vector<std::string> cases = {
        "",
        "   ",
        "not xml",
        R"({"code":0})",
        "<result>",
        R"(<result><bus a="1")",
        "<a></b>",
        "<a/><b/>",
        "<a>&undeclared;</a>",
        "<a b='1' b='2'/>",
        std::string("<a>\0</a>", 8),
        "\xff\xfe<",
        "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n"
        "<center><h1>502 Bad Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n",
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(nullptr, XmlDocument::parse(bytes));
    }
}

// Each entity level refers to the one below ten times, so lol9 would expand to 10^9 copies of
// "lol".
const char* const kLaughs = R"(<?xml version="1.0"?>
<!DOCTYPE a [
 <!ENTITY lol "lol">
 <!ENTITY lol1 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
 <!ENTITY lol2 "&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;">
 <!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">
 <!ENTITY lol4 "&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;">
 <!ENTITY lol5 "&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;">
 <!ENTITY lol6 "&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;">
 <!ENTITY lol7 "&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;">
 <!ENTITY lol8 "&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;">
 <!ENTITY lol9 "&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;">
]>
<a x="&lol9;"><b>&lol9;</b></a>)";

// 100 kB of entity declaration referenced a thousand times: 100 MB once expanded.
std::string amplified(const std::string& open, const std::string& close) {
    std::string refs;
    for (int i = 0; i < 1000; ++i) refs += "&e;";
    // A 100000-byte value referenced 1000 times would expand to 100000 × 1000 = 100,000,000 bytes.
    return "<!DOCTYPE a [<!ENTITY e \"" + std::string(100000, 'x') + "\">]>" + open + refs + close;
}

// Whatever a hostile document gives, it must be no document or a small one
// holding nothing read from outside.
TEST(XmlTest, EntitiesAreNeitherExpandedNorLoaded) {
    const std::vector<std::string> cases = {
        kLaughs,
        amplified("<a><b>", "</b></a>"),
        amplified("<a><b k=\"", "\"/></a>"),
        R"(<!DOCTYPE a [<!ENTITY x SYSTEM "file:///etc/passwd">]><a>&x;</a>)",
        R"(<!DOCTYPE a [<!ENTITY x SYSTEM "file:///etc/passwd">]><a b="&x;">x</a>)",
        R"(<!DOCTYPE a [<!ENTITY % p SYSTEM "file:///etc/passwd"> %p;]><a>x</a>)",
        R"(<!DOCTYPE a SYSTEM "file:///etc/passwd"><a>x</a>)",
        R"(<!DOCTYPE a [<!ENTITY x SYSTEM "http://127.0.0.1:9/x">]><a>&x;</a>)",
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes.substr(0, 80));
        const auto doc = XmlDocument::parse(bytes);
        // Rejecting the document outright is also acceptable; only a document that is returned is
        // checked.
        if (!doc) continue;
        // XPath string values read entity content too.
        EXPECT_TRUE(doc->select("//*[string-length(.) > 100000 or string-length(@*) > 100000]").empty());
        for (const auto& element : doc->select("//*")) {
            const std::string text = element.textContent();
            // The 1000-byte bound is far below any expansion, and "root:" would only appear if a
            // local file had been read in.
            EXPECT_LT(text.size(), 1000u);
            EXPECT_EQ(std::string::npos, text.find("root:"));
            for (const auto& [name, value] : element.attributes()) {
                EXPECT_LT(value.size(), 1000u);
                EXPECT_EQ(std::string::npos, value.find("root:"));
            }
        }
    }
}

TEST(XmlTest, InternalEntityReferencesAreDropped) {
    // An internal entity reference is removed entirely, neither expanded nor kept as text: "x&e;y"
    // reads "xy" and "p&e;q" reads "pq".
    const auto doc = XmlDocument::parse(R"(<!DOCTYPE a [<!ENTITY e "boom">]><a k="p&e;q">x&e;y</a>)");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ("xy", doc->root().textContent());
    EXPECT_EQ("pq", doc->root().attribute("k"));
}

TEST(XmlTest, ErrorsPrintNothingOnAnyThread) {
    const auto exercise = [] {
        // Inside the lambda, a failed ASSERT returns from the lambda only.
        EXPECT_EQ(nullptr, XmlDocument::parse("<a><b></a>"));
        // Only warnings: the external subset might have declared x.
        XmlDocument::parse(R"(<!DOCTYPE a SYSTEM "file:///nonexistent"><a>&x;</a>)");
        XmlDocument::parse(R"(<?xml version="1.0" encoding="x-unknown"?><a/>)");
        const auto plain = XmlDocument::parse("<a/>");
        ASSERT_NE(plain, nullptr);
        EXPECT_TRUE(plain->select("//a[").empty());
        EXPECT_TRUE(plain->select("unknown-function(1)").empty());
        EXPECT_TRUE(plain->select("$undefined").empty());
    };
    ::testing::internal::CaptureStderr();
    exercise();
    // The same calls run again on a new thread, so a thread that has never parsed before is
    // covered too. Its output lands in the same capture.
    std::thread(exercise).join();
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
}

}  // namespace
