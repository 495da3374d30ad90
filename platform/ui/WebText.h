#pragma once

// What a web view shows: no engine renders pages here, so the readable text
// of the loaded HTML (tags, scripts and styles dropped, block elements as
// line breaks, entities decoded), plain text as it is, and the address of a
// page loaded by URL until its reply came.

#include <string>

#include "ui/WebView.h"

namespace ui {

std::string textFromHtml(const std::string& html);
// The text to show for the view's content, in UTF-8 (bytes in another
// encoding are converted; what cannot be converted shows as U+FFFD).
std::string webViewText(const WebView& view);

}  // namespace ui
