/*
 * Rewrites CSS declaration blocks so that an element's var()s are filled in before the layout
 * engine reads them. eachDeclaration splits a block into name and value pairs. customDeclarations
 * keeps only the custom properties. resolvedBlock keeps custom properties as written, with their
 * var()s hidden, and passes each other declaration that holds a var() to a Substitution. A
 * Substitution copies the text and looks each var() name up on the element and its ancestors. It
 * fills that value in from the element that set it, and uses the fallback when the lookup fails.
 * Each Substitution keeps the stack of properties being expanded and a substitution count for one
 * declaration, while the `work` counter is shared by reference across the whole block.
 */
#include "web/WebCustomProperties.h"

#include <litehtml/litehtml.h>

#include <vector>

namespace web {

namespace {

// Lowercases ASCII only; bytes of 0x80 and above pass through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool cssBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && cssBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && cssBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Bytes of 0x80 and above count as name characters, so a non-ASCII byte just before "var(" makes
// it part of a longer name.
bool nameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Whether a var( starts at i (as a function of its own, not the end of a longer name).
bool varAt(std::string_view text, std::size_t i) {
    // For example, "VaR(" at the start or after a space matches, while "avar(" and "-var(" at i=1
    // do not, because the byte before is a name character.
    return i + 4 <= text.size() && lower(text[i]) == 'v' && lower(text[i + 1]) == 'a' && lower(text[i + 2]) == 'r' &&
           text[i + 3] == '(' && (i == 0 || !nameChar(text[i - 1]));
}

// The declarations of a block, split at the semicolons outside quotes and parentheses.
template <class Each>
void eachDeclaration(std::string_view block, Each each) {
    int nesting = 0;
    char quote = 0;
    std::size_t from = 0;
    // The loop runs one step past the end, reading a virtual ';' there, so a last declaration
    // without a semicolon is still handed on.
    for (std::size_t i = 0; i <= block.size(); ++i) {
        const char c = i < block.size() ? block[i] : ';';
        if (quote) {
            if (c == '\\') {
                ++i;
            } else if (c == quote) {
                quote = 0;
            }
            // At the virtual end, an unclosed quote does not hold back the final declaration.
            if (i < block.size()) continue;
        } else if (c == '"' || c == '\'') {
            quote = c;
            continue;
        } else if (c == '(') {
            ++nesting;
            continue;
        } else if (c == ')' && nesting > 0) {
            --nesting;
            continue;
        }
        // At the end, unclosed parentheses do not stop the split either.
        if (c != ';' || (nesting > 0 && i < block.size())) continue;
        const std::string_view declaration = trimmed(block.substr(from, std::min(i, block.size()) - from));
        from = i + 1;
        // Only the first colon splits, so "background:url(a:b)" gives the name "background" and
        // the value "url(a:b)", untrimmed.
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = trimmed(declaration.substr(0, colon));
        // Declarations with an empty name, such as ":red", are skipped.
        if (!name.empty()) each(name, declaration.substr(colon + 1));
    }
}

// "--" alone is not a custom property name: at least one character must follow.
bool custom(std::string_view name) { return name.size() > 2 && name[0] == '-' && name[1] == '-'; }

// Puts the var()s of a text in place for an element, within the bounds.
class Substitution {
public:
    enum class Result { Done, Invalid, TooMuch };

    explicit Substitution(std::size_t& work) : work_(work) {}

    Result put(std::string_view text, const litehtml::element& at, std::string& out) {
        std::size_t i = 0;
        char quote = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (quote || !varAt(text, i)) {
                if (quote) {
                    // An escape copies the backslash and the next byte together, so an escaped
                    // quote does not close the string.
                    if (c == '\\' && i + 1 < text.size()) out += text[i++];
                    else if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                }
                out += text[i++];
                // The limit is checked at every byte, and values filled in grow the same `out`, so
                // they count too.
                if (out.size() > kLongestSubstitution) return Result::TooMuch;
                continue;
            }
            // var( name [, fallback] )
            const std::size_t open = i + 4;
            // Only the first top-level comma is kept, so in var(--a, 1px, 2px) the fallback is "
            // 1px, 2px".
            std::size_t close = open, comma = std::string_view::npos;
            int nesting = 0;
            char inner = 0;
            for (; close < text.size(); ++close) {
                const char d = text[close];
                if (inner) {
                    if (d == '\\') ++close;
                    else if (d == inner) inner = 0;
                } else if (d == '"' || d == '\'') {
                    inner = d;
                } else if (d == '(') {
                    ++nesting;
                } else if (d == ')') {
                    if (nesting == 0) break;
                    --nesting;
                } else if (d == ',' && nesting == 0 && comma == std::string_view::npos) {
                    comma = close;
                }
            }
            // An unclosed var( runs to the end of the text; i then passes the end and the loop
            // stops.
            const std::size_t end = std::min(close, text.size());
            const std::string_view name =
                trimmed(text.substr(open, (comma == std::string_view::npos ? end : comma) - open));
            // The count covers var()s within fallbacks and within filled-in values, because both
            // recurse through this same object.
            if (++substitutions_ > kMostSubstitutions) return Result::TooMuch;
            const std::size_t before = out.size();
            Result result = Result::Invalid;
            if (custom(name)) result = property(name, at, out);
            if (result == Result::TooMuch) return result;
            if (result == Result::Invalid) {
                // Drops whatever a failed lookup appended before trying the fallback.
                out.resize(before);
                if (comma == std::string_view::npos) return Result::Invalid;
                // The fallback is filled in for the same element and counts against the same
                // limits.
                result = put(text.substr(comma + 1, end - comma - 1), at, out);
                if (result != Result::Done) return result;
            }
            i = end + 1;
        }
        return Result::Done;
    }

private:
    // The value of the custom property as the element has it (its own, or
    // inherited), put in place where it was set.
    Result property(std::string_view name, const litehtml::element& at, std::string& out) {
        std::string key(name);
        // Names are lowercased before lookup, so "--Main" and "--main" find the same property.
        for (char& c : key) c = lower(c);  // as the engine keeps the names of properties
        litehtml::element::ptr holder;
        const char* value = nullptr;
        const litehtml::element* owner = &at;
        while (owner) {
            ++work_;
            // Reads only the element's own style, not inherited values. `holder` keeps the parent
            // alive while `owner` points at it.
            value = owner->get_style_property(key.c_str(), false, nullptr);
            if (value) break;
            holder = owner->parent();
            owner = holder.get();
        }
        if (!value) return Result::Invalid;
        const std::string_view v = trimmed(value);
        // An empty value or "initial" counts as unset, so the fallback is used.
        if (v.empty() || v == "initial") return Result::Invalid;
        for (const auto& [n, o] : active_) {
            // A cycle is the same name on the same element already being expanded.
            if (o == owner && n == key) return Result::Invalid;  // properties naming each other in a circle
        }
        active_.emplace_back(key, owner);
        // The value is filled in against the element that set it, so its own var()s read from
        // there upward.
        const Result result = put(v, *owner, out);
        active_.pop_back();
        return result;
    }

    std::size_t& work_;
    int substitutions_ = 0;
    // The property names being expanded, each with the element that set it.
    std::vector<std::pair<std::string, const litehtml::element*>> active_;
};

}  // namespace

bool hasVar(std::string_view text) {
    // Finds each '(' and checks whether the three bytes before it spell "var" in any case.
    for (std::size_t at = text.find('('); at != std::string_view::npos; at = text.find('(', at + 1)) {
        if (at >= 3 && varAt(text, at - 3)) return true;
    }
    return false;
}

std::string hiddenCustomValue(std::string_view value) {
    std::string out(value);
    // Only lowercase "var(" is rewritten. Replacing three bytes keeps the length, so searching
    // from at+4 moves past it.
    for (std::size_t at = out.find("var("); at != std::string::npos; at = out.find("var(", at + 4)) {
        out.replace(at, 3, "VAR");
    }
    return out;
}

std::string customDeclarations(std::string_view block) {
    std::string out;
    eachDeclaration(block, [&](std::string_view name, std::string_view value) {
        if (!custom(name)) return;
        out.append(name);
        out += ':';
        out += hiddenCustomValue(value);
        out += ';';
    });
    return out;
}

std::string resolvedBlock(std::string_view block, const litehtml::element& element, std::size_t& work) {
    std::string out;
    std::string value;
    eachDeclaration(block, [&](std::string_view name, std::string_view written) {
        if (custom(name)) {
            out.append(name);
            out += ':';
            out += hiddenCustomValue(written);
            out += ';';
            return;
        }
        if (!hasVar(written)) {
            out.append(name);
            out += ':';
            out.append(written);
            out += ';';
            return;
        }
        value.clear();
        // A new Substitution for each declaration resets its count and stack, while `work` adds up
        // across the block.
        Substitution substitution(work);
        // A declaration that comes out Invalid or TooMuch is left out entirely.
        if (substitution.put(written, element, value) != Substitution::Result::Done) return;
        // A var( left within a string the engine would put in place itself.
        if (value.find("var(") != std::string::npos || trimmed(value).empty()) return;
        out.append(name);
        out += ':';
        out += value;
        out += ';';
    });
    return out;
}

}  // namespace web
