#pragma once

// A web view: what it was asked to show (an HTML text, a page address, or
// bytes of a type in an encoding). No engine renders pages here; the display
// shows the text of what was loaded.

#include <string>

#include "ui/View.h"

namespace ui {

class WebView : public View {
public:
    enum class Source { None, Html, Url, Data };
    explicit WebView(Rect frame = {}) : View(frame) {}

    void loadHTMLString(std::string html, std::string baseURL = {}) {
        source_ = Source::Html;
        content_ = std::move(html);
        url_ = std::move(baseURL);
        mime_ = "text/html";
        encoding_ = "utf-8";
        changed();
    }
    void loadURL(std::string url) {
        source_ = Source::Url;
        url_ = std::move(url);
        content_.clear();
        changed();
    }
    void loadData(std::string bytes, std::string mimeType, std::string encoding, std::string baseURL = {}) {
        source_ = Source::Data;
        content_ = std::move(bytes);
        mime_ = std::move(mimeType);
        encoding_ = std::move(encoding);
        url_ = std::move(baseURL);
        changed();
    }
    Source source() const { return source_; }
    const std::string& content() const { return content_; }
    const std::string& url() const { return url_; }
    const std::string& mimeType() const { return mime_; }
    const std::string& encoding() const { return encoding_; }
    bool scalesPageToFit() const { return scales_; }
    void setScalesPageToFit(bool on) { scales_ = on; }

private:
    Source source_ = Source::None;
    std::string content_, url_, mime_, encoding_;
    bool scales_ = false;
};

}  // namespace ui
