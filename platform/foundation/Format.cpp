/*
 * Implements a printf-like formatter over Value arguments by walking the format once, copying
 * plain text and parsing each % spec into flags, width, precision and length modifiers. Numeric
 * conversions are rebuilt into a spec with a fixed length (ll for integers, none for reals) and
 * handed to snprintf. %@, %s and %c are padded here by character count instead. takeArg consumes
 * arguments in order, including those read for a * width or precision.
 */
#include "Format.h"

#include <cstdio>

namespace foundation {

namespace {

// Encodes cp as UTF-8 in one to four bytes; for example 0xE9 gives the two bytes 0xC3 0xA9.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Surrogate code points cannot stand alone in UTF-8, so they become the replacement
        // character.
        if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        // Beyond the last Unicode code point: the replacement character is written instead,
        // through one recursive call into the three-byte branch.
        appendUtf8(out, 0xFFFD);
    }
}

// Width counts characters, not bytes, so Chinese text pads like ASCII.
std::size_t characterCount(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "中文", six bytes,
        // counts as 2.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string pad(const std::string& body, int width, bool left) {
    const std::size_t n = characterCount(body);
    // No padding for a missing width or text already as wide; "中文" at width 5 gets three spaces,
    // before it unless left-aligned.
    if (width <= 0 || n >= std::size_t(width)) return body;
    std::string spaces(std::size_t(width) - n, ' ');
    return left ? body + spaces : spaces + body;
}

}  // namespace

std::string formatValues(const std::string& fmt, const std::vector<Value>& args) {
    std::string out;
    out.reserve(fmt.size() + 16);
    std::size_t next = 0;
    // Hands out arguments in order; past the end it still advances and returns one shared nil
    // Value, so a missing argument formats as nil does.
    auto takeArg = [&]() -> const Value& {
        static const Value nil;
        if (next < args.size()) return args[next++];
        ++next;
        return nil;
    };

    for (std::size_t i = 0; i < fmt.size(); ++i) {
        const char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        const std::size_t specStart = i;
        ++i;
        // A lone % at the very end is copied as is.
        if (i >= fmt.size()) {
            out += '%';
            break;
        }
        std::string flags;
        while (i < fmt.size() && (fmt[i] == '-' || fmt[i] == '+' || fmt[i] == ' ' || fmt[i] == '#' || fmt[i] == '0')) {
            flags += fmt[i++];
        }
        int width = -1;
        // A * width takes the next argument; a negative one means left-aligned, so -3 becomes the
        // flag '-' and width 3.
        if (i < fmt.size() && fmt[i] == '*') {
            width = int(takeArg().intValue());
            if (width < 0) {
                flags += '-';
                width = -width;
            }
            ++i;
        } else {
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                width = (width < 0 ? 0 : width) * 10 + (fmt[i] - '0');
                // Digits are capped at 4096 so a long run of them cannot overflow int or ask for a
                // huge field.
                if (width > 4096) width = 4096;
                ++i;
            }
        }
        int precision = -1;
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            precision = 0;
            if (i < fmt.size() && fmt[i] == '*') {
                // A negative * precision stays negative and is then left out of the spec, as if
                // none had been given.
                precision = int(takeArg().intValue());
                ++i;
            } else {
                while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
                    precision = precision * 10 + (fmt[i] - '0');
                    if (precision > 4096) precision = 4096;
                    ++i;
                }
            }
        }
        // Length modifiers are read past and dropped: the argument type comes from the conversion
        // alone.
        while (i < fmt.size() && (fmt[i] == 'h' || fmt[i] == 'l' || fmt[i] == 'q' || fmt[i] == 'z' || fmt[i] == 't' ||
                                  fmt[i] == 'j' || fmt[i] == 'L')) {
            ++i;
        }
        // The format ended inside a spec: the unfinished spec is copied verbatim.
        if (i >= fmt.size()) {
            out.append(fmt, specStart, std::string::npos);
            break;
        }
        const char conv = fmt[i];
        const bool left = flags.find('-') != std::string::npos;

        // Rebuild a printf spec with fixed-size argument types.
        auto spec = [&](const char* length, char conversion) {
            std::string s(1, '%');
            s += flags;
            if (width >= 0) s += std::to_string(width);
            if (precision >= 0) {
                s += '.';
                s += std::to_string(precision);
            }
            s += length;
            s += conversion;
            return s;
        };
        auto printf = [&](const std::string& s, auto value) {
            char small[128];
            // snprintf returns the full length needed; when that does not fit in 128 bytes the
            // call is repeated into a buffer of exactly that length plus the terminator. A
            // negative return appends nothing.
            int n = std::snprintf(small, sizeof small, s.c_str(), value);
            if (n < 0) return;
            if (std::size_t(n) < sizeof small) {
                out.append(small, std::size_t(n));
            } else {
                std::string big(std::size_t(n) + 1, '\0');
                std::snprintf(big.data(), big.size(), s.c_str(), value);
                big.resize(std::size_t(n));
                out += big;
            }
        };

        switch (conv) {
        case '%': out += '%'; break;
        case '@': {
            std::string text = takeArg().description();
            // Precision limits the text to that many bytes before padding.
            if (precision >= 0 && std::size_t(precision) < text.size()) text.resize(std::size_t(precision));
            out += pad(text, width, left);
            break;
        }
        case 's': {
            const Value& v = takeArg();
            std::string text = v.isNil() ? "(null)" : v.stringValue();
            if (precision >= 0 && std::size_t(precision) < text.size()) text.resize(std::size_t(precision));
            out += pad(text, width, left);
            break;
        }
        case 'c': {
            std::string ch;
            appendUtf8(ch, std::uint32_t(takeArg().intValue()));
            out += pad(ch, width, left);
            break;
        }
        case 'd':
        // Both %d and %i print the integer value as long long, so "%5d" with 42 becomes "%5lld"
        // and yields "   42".
        case 'i': printf(spec("ll", 'd'), static_cast<long long>(takeArg().intValue())); break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            // The integer value is converted to unsigned, so -1 with %x prints ffffffffffffffff.
            printf(spec("ll", conv), static_cast<unsigned long long>(takeArg().intValue()));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        // Real conversions take doubleValue with no length modifier, as printf expects a double.
        case 'A': printf(spec("", conv), takeArg().doubleValue()); break;
        default:
            // Unknown conversion: keep the text as written.
            out.append(fmt, specStart, i - specStart + 1);
        }
    }
    return out;
}

}  // namespace foundation
