/*
 * Checks, encodes and resolves URLs for the HTTP client and for page links. isValidUrl screens
 * every byte and percent escape itself, then lets libcurl's parser confirm an http or https scheme
 * and a non-empty host; urlPath builds on that check. The web-address half works on plain strings:
 * resolveWebAddress escapes the reference, keeps it when it has a scheme, and otherwise joins it
 * to the base's origin and path with dot segments removed.
 */
#include "Url.h"

#include <curl/curl.h>

#include <cctype>
#include <algorithm>
#include <cstring>
#include <vector>

namespace net {

namespace {

// Allowed are ASCII letters and digits plus the listed unreserved, reserved and '%' characters; a
// space or any non-ASCII byte fails validation. strchr would also match the terminating NUL, hence
// the explicit zero check.
bool allowedCharacter(unsigned char c) {
    if (std::isalnum(c)) return true;
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Owns one libcurl URL handle for the length of a call and frees it on scope exit; part gives
// nothing when libcurl reports an error or the part is absent.
struct CurlUrl {
    CURLU* handle = curl_url();
    ~CurlUrl() { curl_url_cleanup(handle); }
    std::optional<std::string> part(CURLUPart which) const {
        char* text = nullptr;
        if (curl_url_get(handle, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
        std::string out(text);
        curl_free(text);
        return out;
    }
};

}  // namespace

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (alnum || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // The high and low nibbles index the digit table, so a space (0x20) becomes "%20" and
            // 0xE4 becomes "%E4".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

bool isValidUrl(const std::string& url) {
    if (url.empty()) return false;
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (!allowedCharacter(c)) return false;
        // A '%' needs two hex digits after it; "%2" at the end or "%zz" is rejected.
        if (c == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2]))) return false;
    }
    CurlUrl u;
    if (!u.handle || curl_url_set(u.handle, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
    const auto scheme = u.part(CURLUPART_SCHEME);
    const auto host = u.part(CURLUPART_HOST);
    return scheme && (*scheme == "http" || *scheme == "https") && host && !host->empty();
}

std::optional<std::string> urlPath(const std::string& url) {
    if (!isValidUrl(url)) return std::nullopt;
    CurlUrl u;
    curl_url_set(u.handle, CURLUPART_URL, url.c_str(), 0);
    return u.part(CURLUPART_PATH);
}

std::string urlLastPathComponent(const std::string& url) {
    // An invalid URL falls back to the raw text, so a bare path such as "a/b.pvf" still yields
    // "b.pvf".
    std::string path = urlPath(url).value_or(url);
    const auto q = path.find_first_of("?#");
    if (q != std::string::npos) path.resize(q);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- Web addresses -----------------------------------------------------------

namespace {

bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

// The scheme of an address ("http"), lower case; "" when it has none.
std::string schemeOf(std::string_view address) {
    if (address.empty() || !letter(address[0])) return {};
    for (std::size_t i = 1; i < address.size(); ++i) {
        const char c = address[i];
        // The scheme ends at the first ':'; any character other than letters, digits, '+', '-' and
        // '.' before it, or no ':' at all, means no scheme, so "a/b:c" has none.
        if (c == ':') return lowerCase(address.substr(0, i));
        if (!(letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) return {};
    }
    return {};
}

// Path segments "." and ".." taken out, as a browser does.
std::string withoutDotSegments(std::string_view path) {
    std::vector<std::string_view> kept;
    std::size_t at = 0;
    const bool absolute = !path.empty() && path[0] == '/';
    if (absolute) at = 1;
    bool trailing = false;
    // Running up to at == size inclusive gives a path ending in '/' a final empty segment, which
    // keeps its trailing slash; "/a/b/../c/." traces to [a, c] with trailing set, giving "/a/c/".
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view segment = path.substr(at, slash - at);
        trailing = false;
        if (segment == "..") {
            if (!kept.empty()) kept.pop_back();
            trailing = true;
        } else if (segment == ".") {
            trailing = true;
        } else {
            kept.push_back(segment);
        }
        at = slash + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i) out += '/';
        out += kept[i];
    }
    if (trailing && (out.empty() || out.back() != '/')) out += '/';
    return out;
}

std::string escapedAddress(std::string_view address) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        // Tabs and line breaks are removed rather than escaped; '%' is left alone so existing
        // escapes survive.
        if (c == '\t' || c == '\n' || c == '\r') continue;
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}' ||
            c == '|' || c == '\\' || c == '^') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

bool isWebAddress(const std::string& address) {
    const std::string scheme = schemeOf(address);
    return (scheme == "http" || scheme == "https") && address.size() > scheme.size() + 3 &&
           address.compare(scheme.size(), 3, "://") == 0;
}

std::string resolveWebAddress(const std::string& base, const std::string& reference) {
    std::string_view ref(reference);
    while (!ref.empty() && static_cast<unsigned char>(ref.front()) <= 0x20) ref.remove_prefix(1);
    while (!ref.empty() && static_cast<unsigned char>(ref.back()) <= 0x20) ref.remove_suffix(1);
    const std::string own = escapedAddress(ref);
    if (!schemeOf(own).empty()) return own;
    if (!isWebAddress(base)) return {};
    const std::string scheme = schemeOf(base);
    const std::size_t authorityEnd = std::min(base.find_first_of("/?#", scheme.size() + 3), base.size());
    const std::string origin = base.substr(0, authorityEnd);
    std::string_view rest = std::string_view(base).substr(authorityEnd);
    rest = rest.substr(0, std::min(rest.find('#'), rest.size()));
    const std::string_view basePath = rest.substr(0, std::min(rest.find('?'), rest.size()));
    // A network-path reference such as "//cdn/p" takes only the base's scheme and is not
    // dot-normalised.
    if (own.starts_with("//")) return scheme + ":" + own;
    if (own.empty()) return origin + std::string(rest);
    if (own[0] == '#') return origin + std::string(rest) + own;
    if (own[0] == '?') return origin + std::string(basePath) + own;
    const std::size_t tail = std::min(own.find_first_of("?#"), own.size());
    const std::string_view refPath = std::string_view(own).substr(0, tail);
    std::string path;
    // refPath is non-empty here because own is not empty and does not start with '?' or '#'.
    if (refPath[0] == '/') {
        path = refPath;
    } else {
        const std::size_t slash = basePath.rfind('/');
        // A relative path replaces the base's last segment: "z" against "/x/y" becomes "/x/z"; a
        // base with no path starts from "/".
        path = std::string(slash == std::string_view::npos ? "/" : basePath.substr(0, slash + 1)) + std::string(refPath);
    }
    // The reference's own query and fragment are appended unchanged after the normalised path.
    return origin + withoutDotSegments(path) + own.substr(tail);
}

}  // namespace net
