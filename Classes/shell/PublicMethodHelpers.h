#pragma once

// The remaining shared operations: sharing, the screenshot it can share, the
// share choice, the help tips, coordinate and date texts, and the traffic counters.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "ui/AlertView.h"

namespace PublicMethod {

// Opens the sharing menu: with isText a text made of the app's sentences
// around text (the sentences alone when text is missing or empty), else a
// screenshot of the app window; the outcome is only logged.
void share(const std::optional<std::string>& text, bool isText);
// The text that share(text, true) hands over.
std::string shareText(const std::optional<std::string>& text);
// The share choice: the alert "选择分享方式" with "取消", "文字分享" and
// "截图分享", tagged kShareAlertTag.
inline constexpr int kShareAlertTag = 800;
void showShareChoice(std::weak_ptr<ui::AlertViewDelegate> delegate);
// The rider's answer to the share choice: true for a text (button 1), false
// for a screenshot (button 2); nothing for "取消" or an alert with another tag.
std::optional<bool> shareChoiceOf(const ui::AlertView& alert, int index);
// A PNG picture of the key window at scale 1 ("" when no window or renderer).
std::string captureScreen();

// The help tips of a key: image name, "|", text; an unknown key gives none.
foundation::Value getTipsList(const std::string& key);

// An integer coordinate text in 0.00001 degrees as exact decimal degrees;
// a text with "." is already in degrees and comes back unchanged.
std::string formatLonLat(const foundation::Value& coordinate);

// Dates (seconds since the Unix epoch) in the app's time zone.
std::string stringFromDate_yyMMdd(double date);
std::string getDateString(double date, const std::string& dateFormat);
std::optional<double> getDateFromString(const std::string& text, const std::string& dateFormat);

// Bytes received plus sent since the machine started, as 32-bit sums that
// wrap after 4 GiB: on the cellular interface, and on every interface but loopback.
std::uint32_t getGprs3GFlowIOBytes();
std::uint64_t getInterfaceBytes();

}  // namespace PublicMethod
