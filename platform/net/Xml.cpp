#include "net/Xml.h"

#include <climits>
#include <mutex>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

namespace net {

namespace {

void ensureLibxmlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

#if LIBXML_VERSION >= 21200
using ErrorRecord = const xmlError*;
#else
using ErrorRecord = xmlErrorPtr;
#endif

void ignoreGenericError(void*, const char*, ...) {}
void ignoreStructuredError(void*, ErrorRecord) {}

// libxml2 reports some errors (I/O, encoding, XPath evaluation) through its
// per-thread error handlers, which print to stderr by default. Silence them for
// the duration of one call on this thread and put back whatever was there.
class SilentErrors {
public:
    SilentErrors()
        : genericContext_(xmlGenericErrorContext),
          generic_(xmlGenericError),
          structuredContext_(xmlStructuredErrorContext),
          structured_(xmlStructuredError) {
        xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
        xmlSetStructuredErrorFunc(nullptr, ignoreStructuredError);
    }
    ~SilentErrors() {
        xmlSetGenericErrorFunc(genericContext_, generic_);
        xmlSetStructuredErrorFunc(structuredContext_, structured_);
    }
    SilentErrors(const SilentErrors&) = delete;
    SilentErrors& operator=(const SilentErrors&) = delete;

private:
    void* genericContext_;
    xmlGenericErrorFunc generic_;
    void* structuredContext_;
    xmlStructuredErrorFunc structured_;
};

std::string text(const xmlChar* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); }

// The next node of a depth-first walk of the element tree below `top`; entity
// references and DTD nodes are not entered.
xmlNodePtr nextInTree(xmlNodePtr node, xmlNodePtr top) {
    if (node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE) {
        if (node->children) return node->children;
    }
    while (node != top) {
        if (node->next) return node->next;
        node = node->parent;
    }
    return nullptr;
}

// With substitution off, a reference to a declared entity stays in the tree as
// a node, and libxml2 expands it again whenever text is read from it (content,
// attribute values, XPath string values): a 100 kB entity referenced a
// thousand times passes libxml2's own amplification checks and becomes 100 MB
// there. Replies never rely on entities of
// their own, so every such reference is dropped right after parsing; character
// references and the five predefined entities are already plain text by then.
void dropEntityReferences(xmlDocPtr doc) {
    std::vector<xmlNodePtr> references;
    const auto collect = [&](xmlNodePtr first) {
        for (xmlNodePtr n = first; n; n = n->next) {
            if (n->type == XML_ENTITY_REF_NODE) references.push_back(n);
        }
    };
    const xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc);
    for (xmlNodePtr node = top; node; node = nextInTree(node, top)) {
        if (node->type == XML_ENTITY_REF_NODE) references.push_back(node);
        if (node->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = node->properties; a; a = a->next) collect(a->children);
        }
    }
    for (xmlNodePtr reference : references) {
        xmlUnlinkNode(reference);
        xmlFreeNode(reference);
    }
}

xmlNodePtr asNode(void* p) { return static_cast<xmlNodePtr>(p); }

std::string attributeValue(xmlAttrPtr a) {
    std::string value;
    for (xmlNodePtr n = a->children; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) value += text(n->content);
    }
    return value;
}

}  // namespace

std::string XmlElement::name() const {
    const xmlNodePtr node = asNode(node_);
    return node ? text(node->name) : std::string();
}

std::string XmlElement::textContent() const {
    const xmlNodePtr node = asNode(node_);
    if (!node) return {};
    xmlChar* content = xmlNodeGetContent(node);
    std::string result = text(content);
    xmlFree(content);
    return result;
}

std::vector<std::pair<std::string, std::string>> XmlElement::attributes() const {
    std::vector<std::pair<std::string, std::string>> result;
    const xmlNodePtr node = asNode(node_);
    if (!node || node->type != XML_ELEMENT_NODE) return result;
    for (xmlAttrPtr a = node->properties; a; a = a->next) result.emplace_back(text(a->name), attributeValue(a));
    return result;
}

std::optional<std::string> XmlElement::attribute(const std::string& name) const {
    const xmlNodePtr node = asNode(node_);
    if (!node || node->type != XML_ELEMENT_NODE) return std::nullopt;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (text(a->name) == name) return attributeValue(a);
    }
    return std::nullopt;
}

std::vector<XmlElement> XmlElement::children() const {
    std::vector<XmlElement> result;
    const xmlNodePtr node = asNode(node_);
    if (!node || node->type != XML_ELEMENT_NODE) return result;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) result.push_back(XmlElement(child));
    }
    return result;
}

std::unique_ptr<XmlDocument> XmlDocument::parse(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > std::size_t(INT_MAX)) return nullptr;
    ensureLibxmlInitialised();
    SilentErrors silence;
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) return nullptr;
    if (context->sax) context->sax->serror = ignoreStructuredError;
    // No XML_PARSE_NOENT (entity substitution), no DTD loading or defaulting,
    // no network and no XML_PARSE_HUGE: libxml2's size and depth limits stay on.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(context, bytes.data(), int(bytes.size()), nullptr, nullptr, options);
    const bool wellFormed = context->wellFormed != 0;
    xmlFreeParserCtxt(context);
    if (!doc) return nullptr;
    if (!wellFormed || !xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    dropEntityReferences(doc);
    return std::unique_ptr<XmlDocument>(new XmlDocument(doc));
}

XmlDocument::~XmlDocument() { xmlFreeDoc(static_cast<xmlDocPtr>(doc_)); }

XmlElement XmlDocument::root() const { return XmlElement(xmlDocGetRootElement(static_cast<xmlDocPtr>(doc_))); }

std::vector<XmlElement> XmlDocument::select(const std::string& xpath) const {
    std::vector<XmlElement> result;
    // libxml2 reads the expression up to its first NUL; one inside would
    // silently select by a shorter expression.
    if (xpath.empty() || xpath.find('\0') != std::string::npos) return result;
    SilentErrors silence;
    xmlXPathContextPtr context = xmlXPathNewContext(static_cast<xmlDocPtr>(doc_));
    if (!context) return result;
    context->error = ignoreStructuredError;
    xmlXPathObjectPtr object = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
    if (object && object->type == XPATH_NODESET && object->nodesetval) {
        xmlNodeSetPtr nodes = object->nodesetval;
        xmlXPathNodeSetSort(nodes);
        for (int i = 0; i < nodes->nodeNr; ++i) {
            xmlNodePtr node = nodes->nodeTab[i];
            if (node && node->type == XML_ELEMENT_NODE) result.push_back(XmlElement(node));
        }
    }
    xmlXPathFreeObject(object);
    xmlXPathFreeContext(context);
    return result;
}

}  // namespace net
