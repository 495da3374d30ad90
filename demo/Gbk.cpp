/*
 * Tells whether an HTML text declares GBK near its top and converts UTF-8 to GBK with iconv; the
 * server converts only declared documents and sends UTF-8 when conversion fails.
 */
#include "Gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>

namespace demo {

bool declaresGbk(const std::string& html) {
    // Only the first 1024 bytes are searched, lowercased, so "Charset=GBK" also matches.
    std::string lower = html.substr(0, std::min<std::size_t>(html.size(), 1024));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("charset=\"gbk\"") != std::string::npos || lower.find("charset=gbk") != std::string::npos;
}

std::optional<std::string> utf8ToGbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // iconv needs writable pointers, hence the copy of the input.
    std::string in = utf8, out(utf8.size() * 2 + 16, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace demo
