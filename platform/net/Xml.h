#pragma once

// XML replies read through libxml2 and queried with XPath. Parsing runs with
// entity expansion, DTD loading and network access off, and references to
// entities the document declares itself are dropped from the tree (character
// references and &amp; and its kin are read as usual); a reply that is not
// well-formed XML gives no document. Nothing is printed on errors.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

class XmlDocument;

// An element of a document; valid while its document lives.
class XmlElement {
public:
    std::string name() const;
    // All text inside the element, its descendants' text included, untrimmed.
    std::string textContent() const;
    // Attributes in document order.
    std::vector<std::pair<std::string, std::string>> attributes() const;
    std::optional<std::string> attribute(const std::string& name) const;
    // Element children in document order (text and comment children are skipped).
    std::vector<XmlElement> children() const;

private:
    friend class XmlDocument;
    explicit XmlElement(void* node) : node_(node) {}
    void* node_;
};

class XmlDocument {
public:
    // Nothing when the bytes are not a well-formed XML document.
    static std::unique_ptr<XmlDocument> parse(std::string_view bytes);
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // The elements an XPath expression selects from the root, in document
    // order; empty for an invalid expression or one that selects no elements.
    std::vector<XmlElement> select(const std::string& xpath) const;
    XmlElement root() const;

private:
    explicit XmlDocument(void* doc) : doc_(doc) {}
    void* doc_;
};

}  // namespace net
