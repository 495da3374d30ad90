#include "web/WebSource.h"

#include <gumbo.h>
#include <iconv.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#include "ui/TextView.h"
#include "web/WebPageCutter.h"
#include "web/WebPieces.h"
#include "web/WebTags.h"


namespace web {

namespace {

PieceWriter::Attributes attributesOf(const GumboElement& element) {
    PieceWriter::Attributes out;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        out.emplace_back(a->name ? a->name : "", a->value ? a->value : "");
    }
    return out;
}

std::string elementName(const GumboElement& element) {
    if (element.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(element.tag);
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    std::string name = lowerCase(std::string_view(original.data ? original.data : "", original.length));
    return validName(name) && letter(name[0]) ? name : "span";
}

// Elements that show nothing here: scripts, objects and frames that are not
// loaded, the head's parts, form fields that cannot be used.
bool leftOut(const GumboElement& element, const std::string& name) {
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML) return true;
    return oneOf(name, {"head", "script", "style", "template", "iframe", "object", "embed", "applet", "canvas",
                        "video", "audio", "noembed", "noframes", "frameset", "frame", "title", "meta", "link",
                        "base", "input", "select", "datalist", "option", "optgroup", "math", "svg"});
}

const char* attribute(const GumboElement& element, const char* name) {
    const GumboAttribute* a = gumbo_get_attribute(&element.attributes, name);
    return a ? a->value : nullptr;
}

// The page's style sheets and base address, wherever they stand.
void collectHeadParts(const GumboNode* root, WebSource& out) {
    std::vector<const GumboNode*> todo{root};
    while (!todo.empty()) {
        const GumboNode* node = todo.back();
        todo.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
        const GumboElement& e = node->v.element;
        if (e.tag == GUMBO_TAG_STYLE && e.tag_namespace == GUMBO_NAMESPACE_HTML) {
            for (unsigned i = 0; i < e.children.length; ++i) {
                const auto* child = static_cast<const GumboNode*>(e.children.data[i]);
                if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE) continue;
                const std::size_t room = out.styles.size() < kStyleBytes ? kStyleBytes - out.styles.size() : 0;
                out.styles.append(child->v.text.text, std::min(room, std::strlen(child->v.text.text)));
                out.styles += "\n";
            }
            continue;
        }
        if (e.tag == GUMBO_TAG_BASE && out.baseHref.empty()) {
            if (const char* href = attribute(e, "href")) out.baseHref = href;
        }
        if (e.tag == GUMBO_TAG_SCRIPT || e.tag == GUMBO_TAG_TEMPLATE) continue;
        for (unsigned i = e.children.length; i-- > 0;) todo.push_back(static_cast<const GumboNode*>(e.children.data[i]));
    }
}

// Text with the web addresses and telephone numbers written in it made
// links, which open as the page's own links do (a number as written).
void writeLinkedText(PieceWriter& writer, const std::string& text) {
    std::size_t at = 0;
    for (const auto& link : ui::TextView::detectLinks(text, ui::DataDetectorAll)) {
        writer.text(std::string_view(text).substr(at, link.begin - at));
        const std::string written = text.substr(link.begin, link.end - link.begin);
        writer.openElement("a", {{"href", link.url.rfind("tel:", 0) == 0 ? "tel://" + written : written}});
        writer.text(written);
        writer.closeElement();
        at = link.end;
    }
    writer.text(std::string_view(text).substr(at));
}

// The elements open at the end of a part, outermost first: along the last
// children from the body, those that no end tag closed.
std::vector<const GumboNode*> openAtEnd(const GumboNode* body) {
    std::vector<const GumboNode*> out;
    const GumboNode* node = body;
    while (node->v.element.children.length > 0) {
        const GumboVector& children = node->v.element.children;
        const auto* last = static_cast<const GumboNode*>(children.data[children.length - 1]);
        if (last->type != GUMBO_NODE_ELEMENT && last->type != GUMBO_NODE_TEMPLATE) break;
        const GumboElement& e = last->v.element;
        if (e.original_end_tag.length > 0 || kindOfTag(elementName(e)) == TagKind::Void) break;
        out.push_back(last);
        node = last;
    }
    return out;
}

// Whether an element that is written follows among the children from
// `from` on (looked for among the next few: beyond those, one is taken to).
bool elementAmong(const GumboVector& children, unsigned from) {
    for (unsigned i = from; i < children.length && i < from + 8; ++i) {
        const auto* node = static_cast<const GumboNode*>(children.data[i]);
        if ((node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) &&
            !leftOut(node->v.element, elementName(node->v.element))) {
            return true;
        }
    }
    return from + 8 < children.length;
}

// Writes the body of one part of a page: `carried` names the elements the
// part before left open (the writer holds them open; the part's text opens
// them again first), `last` says whether the page ends with it. Returns the
// names of the elements left open at the end of a part that is not the last.
std::vector<std::string> writeBody(const GumboNode* body, PieceWriter& writer, const std::vector<std::string>& carried,
                                   bool last) {
    struct Frame {
        const GumboNode* node;
        unsigned next;
        bool written;
        bool link;
        bool leftOpen;  // open at the end of a part that is not the last: not closed here
        bool elementSeen = false;  // among its children
    };
    const std::vector<const GumboNode*> open = last ? std::vector<const GumboNode*>() : openAtEnd(body);
    int links = 0;  // open links around what is written
    std::vector<Frame> frames;
    const bool first = carried.empty() && writer.empty();
    if (first) writer.openElement("body", attributesOf(body->v.element));
    frames.push_back({body, 0, true, false, !last});
    int depth = 0;  // of the open elements written below the body
    std::size_t reopened = 0;  // of the carried elements, met again in this part
    while (!frames.empty()) {
        Frame& f = frames.back();
        const GumboVector& children = f.node->v.element.children;
        if (f.next >= children.length) {
            if (f.written) {
                if (!f.leftOpen) writer.closeElement();
                --depth;
            }
            if (f.link) --links;
            frames.pop_back();
            continue;
        }
        if (f.next > 0) writer.betweenChildren(elementAmong(children, f.next));
        const auto* child = static_cast<const GumboNode*>(children.data[f.next++]);
        switch (child->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA:
                if (links > 0) {
                    writer.text(child->v.text.text);
                } else {
                    writeLinkedText(writer, child->v.text.text);
                }
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE: {
                const GumboElement& e = child->v.element;
                std::string name = elementName(e);
                // The first elements of a part along its first children are
                // those carried over, already open.
                const bool again = reopened < carried.size() && reopened + 1 == frames.size() && !f.elementSeen &&
                                   name == carried[reopened];
                if (again) ++reopened;
                f.elementSeen = true;
                // Those left open are the last children down from the body.
                const bool leftOpen = frames.size() <= open.size() && open[frames.size() - 1] == child;
                if (leftOut(e, name)) break;
                // Text that is markup elsewhere is shown as written here.
                if (name == "xmp" || name == "plaintext" || name == "listing") name = "pre";
                const bool write = depth < kWebPieceDepth;
                const bool link = name == "a";
                if (write) {
                    if (!again) writer.openElement(std::move(name), attributesOf(e));
                    ++depth;
                }
                if (link) ++links;
                frames.push_back({child, 0, write, link, leftOpen});
                break;
            }
            default:
                break;
        }
    }
    std::vector<std::string> out;
    for (const GumboNode* node : open) out.push_back(elementName(node->v.element));
    return out;
}

// What the parser is given before a part of a page after its first, for it
// to read the part as it read the first: the same kind of document type.
std::string doctypeLike(const GumboNode* document) {
    switch (document->v.document.doc_type_quirks_mode) {
        case GUMBO_DOCTYPE_NO_QUIRKS:
            return "<!DOCTYPE html>";
        case GUMBO_DOCTYPE_LIMITED_QUIRKS:
            return "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                   "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
        case GUMBO_DOCTYPE_QUIRKS:
            break;
    }
    return {};
}

}  // namespace

std::string webTextAsUtf8(const std::string& bytes, const std::string& encoding) {
    const std::string name = lowerCase(encoding);
    if (name.empty() || name == "utf-8" || name == "utf8") return bytes;
    iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    // Converted a piece at a time: a long page needs no buffer of its size.
    std::vector<char> buffer(std::min<std::size_t>(4 * bytes.size() + 16, 64 * 1024));
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (result != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        out += "\xEF\xBF\xBD";
        if (errno == EINVAL) break;  // cut off at the end
        ++in;                         // EILSEQ: skip the byte that opens nothing
        --inLeft;
    }
    iconv_close(cd);
    return out;
}

namespace {

// The parser's memory for one part, let go all at once: the parser's own
// release walks its tree recursively, a call for every level the page nests.
// Its many small blocks (nodes, attributes, short texts) are cut from
// chunks one after another, and what it frees of them stays until the part
// is done (its growing buffers leave at most as much again behind); larger
// blocks are the allocator's own, freed as the parser frees them.
class ParserMemory {
public:
    ParserMemory() = default;
    ParserMemory(const ParserMemory&) = delete;
    ParserMemory& operator=(const ParserMemory&) = delete;
    ~ParserMemory() {
        while (first_) std::free(std::exchange(first_, first_->next));
        while (chunks_) {
            Chunk* chunk = std::exchange(chunks_, chunks_->next);
            poison(chunk, kChunkBytes, false);
            std::free(chunk);
        }
    }

    void use(GumboOptions& options) {
        options.allocator = &allocate;
        options.deallocator = &release;
        options.userdata = this;
    }

private:
    // Before each block given out, which stays aligned as malloc's. A block
    // cut from a chunk has previous set to kCut.
    struct alignas(std::max_align_t) Header {
        Header* previous;
        Header* next;
    };
    struct alignas(std::max_align_t) Chunk {
        Chunk* next;
    };
    static constexpr std::size_t kChunkBytes = 64 * 1024;
    static constexpr std::size_t kLargestCut = 512;
    static inline Header* const kCut = reinterpret_cast<Header*>(alignof(std::max_align_t));

    static void* allocate(void* self, std::size_t size) {
        auto* memory = static_cast<ParserMemory*>(self);
        if (size <= kLargestCut) {
            const std::size_t need = sizeof(Header) + (size + alignof(std::max_align_t) - 1) /
                                                           alignof(std::max_align_t) * alignof(std::max_align_t);
            if (memory->left_ < need) {
                auto* chunk = static_cast<Chunk*>(std::malloc(kChunkBytes));
                if (!chunk) std::abort();  // as the parser does when malloc fails
                chunk->next = memory->chunks_;
                memory->chunks_ = chunk;
                memory->free_ = reinterpret_cast<char*>(chunk + 1);
                memory->left_ = kChunkBytes - sizeof(Chunk);
                poison(memory->free_, memory->left_, true);
            }
            auto* header = reinterpret_cast<Header*>(memory->free_);
            // What lies past the block stays poisoned for the address sanitizer.
            poison(header, sizeof(Header) + size, false);
            memory->free_ += need;
            memory->left_ -= need;
            header->previous = kCut;
            header->next = nullptr;
            return header + 1;
        }
        auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
        if (!header) std::abort();  // as the parser does when malloc fails
        header->previous = nullptr;
        header->next = memory->first_;
        if (memory->first_) memory->first_->previous = header;
        memory->first_ = header;
        return header + 1;
    }

    // No-ops without the address sanitizer.
    static void poison([[maybe_unused]] void* at, [[maybe_unused]] std::size_t bytes, bool on) {
        if (on) {
            ASAN_POISON_MEMORY_REGION(at, bytes);
        } else {
            ASAN_UNPOISON_MEMORY_REGION(at, bytes);
        }
    }

    static void release(void* self, void* block) {
        if (!block) return;
        auto* memory = static_cast<ParserMemory*>(self);
        Header* header = static_cast<Header*>(block) - 1;
        if (header->previous == kCut) return;  // with its chunk
        if (header->previous) {
            header->previous->next = header->next;
        } else {
            memory->first_ = header->next;
        }
        if (header->next) header->next->previous = header->previous;
        std::free(header);
    }

    Header* first_ = nullptr;
    Chunk* chunks_ = nullptr;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

}  // namespace

struct WebHtmlPreparer::State {
    explicit State(std::string text) : html(std::move(text)), cutter(html) {}

    std::string html;
    PageCutter cutter;
    PieceWriter writer;
    // The styles and base address named so far.
    WebSource named;
    // The elements the part before left open, outermost first.
    std::vector<std::string> carried;
    std::string doctype;
    std::string parsed;
    bool first = true;
    bool finished = false;
};

WebHtmlPreparer::WebHtmlPreparer(std::string html) : state_(std::make_unique<State>(std::move(html))) {}

WebHtmlPreparer::~WebHtmlPreparer() = default;

bool WebHtmlPreparer::finished() const { return state_->finished; }

const std::string& WebHtmlPreparer::parsed() const { return state_->parsed; }

WebSource WebHtmlPreparer::nextPart() {
    State& s = *state_;
    WebSource out;
    if (s.finished) return out;
    // A part after the first is given the start tags of the elements the
    // part before left open (their names: the writer has their attributes),
    // so that no more than one part's tree is held; the writer goes on
    // inside those elements.
    std::string part = s.cutter.next();
    const bool last = s.cutter.finished();
    if (s.first) {
        s.parsed = std::move(part);
    } else {
        s.parsed = s.doctype;
        for (const auto& name : s.carried) s.parsed += "<" + name + ">";
        s.parsed += part;
    }
    GumboOptions options = kGumboDefaultOptions;
    // Errors are not wanted, and recording each would cost time and memory.
    options.max_errors = 0;
    ParserMemory memory;
    memory.use(options);
    const GumboOutput* parsed = gumbo_parse_with_options(&options, s.parsed.data(), s.parsed.size());
    if (parsed) {
        if (s.first) s.doctype = doctypeLike(parsed->document);
        collectHeadParts(parsed->root, s.named);
        const GumboNode* body = nullptr;
        const GumboVector& top = parsed->root->v.element.children;
        for (unsigned i = 0; i < top.length && !body; ++i) {
            const auto* node = static_cast<const GumboNode*>(top.data[i]);
            if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY) body = node;
        }
        if (body) s.carried = writeBody(body, s.writer, s.carried, last);
        // What is opened again is no deeper than what the parser may nest.
        if (s.carried.size() > kWebNestingLimit) s.carried.resize(kWebNestingLimit);
    }
    s.first = false;
    if (last || !parsed) {
        s.writer.finish();
        s.finished = true;
    } else {
        s.writer.endPart();
    }
    out.pieces = s.writer.takePieces();
    out.styles = s.named.styles;
    out.baseHref = s.named.baseHref;
    return out;
}

std::size_t webNestingDepth(std::string_view html) {
    PageCutter cutter(html);
    while (!cutter.finished()) cutter.next();
    return cutter.deepestNesting();
}

WebSource prepareWebHtml(const std::string& html) {
    WebSource out;
    WebHtmlPreparer preparer(html);
    while (!preparer.finished()) {
        WebSource part = preparer.nextPart();
        out.pieces.insert(out.pieces.end(), std::make_move_iterator(part.pieces.begin()),
                          std::make_move_iterator(part.pieces.end()));
        out.styles = std::move(part.styles);
        out.baseHref = std::move(part.baseHref);
    }
    return out;
}

WebSource prepareWebPlainText(const std::string& text, const std::string& bodyStyle, bool links) {
    WebSource out;
    PieceWriter writer;
    writer.openElement("body", {{"style", bodyStyle}});
    writer.openElement("div", {{"style", "white-space:pre-wrap"}});
    if (links) {
        writeLinkedText(writer, text);
    } else {
        writer.text(text);
    }
    writer.finish();
    out.pieces = writer.takePieces();
    return out;
}

}  // namespace web
