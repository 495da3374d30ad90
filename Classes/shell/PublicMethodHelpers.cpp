/*
 * Holds the sharing flow, the tips lists, coordinate and date formatting, and data counters.
 * Sharing runs in three steps: showShareChoice shows the tagged alert, the alert's delegate maps
 * the tapped button through shareChoiceOf, and share publishes either the text from shareText or a
 * screenshot of the key window. Both byte counters go through interfaceBytes and differ only in
 * which interface names they take.
 */
#include "shell/PublicMethodHelpers.h"

#include <cstring>

#include "foundation/Date.h"
#include "foundation/Log.h"
#include "services/NetworkCounters.h"
#include "services/SharingMenu.h"
#include "shell/AppConfig.h"
#include "ui/Window.h"

using foundation::Value;

namespace PublicMethod {

namespace {

const char* kLeadIn = "我正在使用“岑桥鸣途公交”查询平台。";
const char* kClosing = "随时查看公交信息，乘车出行尽在掌握。";
const char* kInvitation = "欢迎大家分享使用“岑桥鸣途公交”。";

// Received and sent bytes of the link-level interfaces that are up or
// running and that pass the filter, as 32-bit running sums.
std::uint32_t interfaceBytes(bool (*take)(const char* name)) {
    const auto list = services::NetworkCounters::list();
    // No interface list gives 0, the same as no traffic.
    if (!list) return 0;
    std::uint32_t in = 0, out = 0;
    for (const auto& i : *list) {
        if (!i.upOrRunning || !take(i.name.c_str())) continue;
        // Unsigned: the sums wrap after 4 GiB instead of overflowing.
        in += i.receivedBytes;
        out += i.sentBytes;
        foundation::logf("%s :iBytes is %d, oBytes is %d", i.name, in, out);
    }
    return in + out;
}

}  // namespace

std::string shareText(const std::optional<std::string>& text) {
    std::string content;
    // An absent or empty text gives the lead-in and closing with nothing between them; otherwise
    // the text sits between them with a space on each side. The invitation and product URL always
    // follow.
    if (!text || text->empty()) {
        content = std::string(kLeadIn) + kClosing;
    } else {
        content = std::string(kLeadIn) + " " + *text + " " + kClosing;
    }
    return content + kInvitation + AppConfig::current().productURL;
}

void showShareChoice(std::weak_ptr<ui::AlertViewDelegate> delegate) {
    auto alert = std::make_shared<ui::AlertView>("选择分享方式", "", std::move(delegate), "取消",
                                                 std::vector<std::string>{"文字分享", "截图分享"});
    alert->setTag(kShareAlertTag);
    alert->show();
}

std::optional<bool> shareChoiceOf(const ui::AlertView& alert, int index) {
    // Another alert's tag gives nullopt. Button 1, "文字分享", gives true (text) and button 2, "截图分享",
    // gives false (screenshot); any other index gives nullopt. A result that is not nullopt can go
    // straight to share as isText.
    if (alert.tag() != kShareAlertTag) return std::nullopt;
    if (index == 1) return true;
    if (index == 2) return false;
    return std::nullopt;
}

std::string captureScreen() {
    ui::Window* window = ui::Window::keyWindow();
    // Empty when there is no key window, so share then gets an empty image.
    return window ? window->snapshotPNG(1) : std::string();
}

void share(const std::optional<std::string>& text, bool isText) {
    services::Publication p;
    if (isText) {
        p.content = shareText(text);
        p.mediaType = services::ShareMediaType::Text;
    } else {
        p.image = captureScreen();
        p.mediaType = services::ShareMediaType::Image;
    }
    p.defaultContent = "分享内容";
    p.title = "我的分享";
    p.url = AppConfig::current().productURL;
    services::SharingMenu::shared().share(p, [](const services::ShareOutcome& outcome) {
        if (outcome.state == services::ShareState::Success) {
            foundation::log("分享成功");
        } else if (outcome.state == services::ShareState::Fail) {
            foundation::logf("分享失败,错误码:%d,错误描述:%@", outcome.errorCode, outcome.errorDescription);
        }
    });
}

Value getTipsList(const std::string& key) {
    // Each entry is an image name and a text joined by '|'; an entry that starts with '|' has no
    // image. stationList1 and stationList4 appear in their own list and again in tipsMore. Any
    // other key gives an empty array.
    const char* stationList1 = "|车辆到站时间预测的刷新频率默认为10s，可在系统设置中修改，只刷新当前站点的信息。";
    const char* stationList4 = "map_btn.png|线路地图可以提供完整的线路、车辆、站点位置信息。";
    if (key == "tipsstationlist") {
        return Value::array({stationList1, "station.png|点击电子站牌显示经过该站点的所有公交线路及其实时车辆信息。",
                             "lineschedule_btn.png|到站提醒的声音可在系统设置中修改成自定义的手机铃声。", stationList4});
    }
    if (key == "tipsstationinfo") {
        return Value::array({"|车辆到站时间刷新频率在系统设置修改，默认为10s，只刷当前线路的电子站牌信息。"});
    }
    if (key == "tipsroudplandetail") {
        return Value::array(
            {"|点击站点名称可显示该站点的电子站牌。", "map_btn.png|点击地图按钮可在地图上查看公交换乘及步行线路。"});
    }
    if (key == "tipsroudplan") {
        return Value::array({"export_btn.png|点击可用“较快捷”、“少换乘”、“少步行”三个选项，对导乘方案进行筛选。",
                             "|点击方案可显示方案详情。", "slide.png|方案详情中通过手指左右滑动可在不同方案间切换。"});
    }
    if (key == "tipsfavorites") return Value::array({"slide.png|左右滑动可删除收藏的信息。"});
    if (key == "tipsMore") {
        return Value::array({
            "|离线地图可帮您减少访问流量，需在系统设置中下载后使用。",
            "favorites_btn.png|我的收藏中包含收藏的导乘方案、线路站点、咨讯消息，可通过左右滑动对收藏的信息进行删除。",
            "|系统设置中可以设置到站提醒方式、实时公交刷新时间、周边搜索默认距离及下载离线地图。",
            stationList1,
            "station.png|在线路信息中点击电子站牌，可显示经过该站点的所有公交线路信息及实时车辆信息。",
            "lineschedule_btn.png|到站提醒的声音可系统设置中修改成自定义的手机铃声。",
            "|线路查询、导乘可切换至地图上显示车辆、站点及线路信息。",
            "slide.png|在收藏记录上左右滑动可出现删除按钮。",
            "export_btn.png|导乘方案中点击可用“较快捷”、“少换乘”、“少步行”三个选项，可以对导乘方案进行筛选，点击方案进入方案详情，方案详情中左右滑动可不同方案间切换。",
            "map_btn.png|导乘方案详情页面中点击站点名称可显示该站点的电子站牌，点击地图按钮可在地图查看公交换乘及步行线路。",
            "slide.png|资讯详情中通过左右滑动查看其他的资讯消息。",
            stationList4,
        });
    }
    return Value::array();
}

std::string formatLonLat(const Value& coordinate) {
    const std::string text = coordinate.description();
    // A value already printed with a point is returned as printed, not divided.
    if (text.find('.') != std::string::npos) return text;
    // An exact decimal division by 100000: move the point five places.
    std::size_t i = 0;
    bool negative = false;
    // The sign is kept only when it is '-'; a '+' is dropped.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string digits = text.substr(i);
    // Anything but digits after the sign, or no digits at all, gives "NaN".
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return "NaN";
    // Strips leading zeros; an all-zero string is cleared entirely, since find_first_not_of gives
    // npos and the min caps it at the length.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // So "0", "-0" and "+000" all give "0", with no sign.
    if (digits.empty()) return "0";
    // Padding to six digits leaves at least one digit before the point: "-500" becomes "000500",
    // splits into "0" and "00500", trims to "005" and prints "-0.005"; "11912345" splits into
    // "119" and "12345" and prints "119.12345".
    if (digits.size() <= 5) digits.insert(0, 6 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - 5);
    std::string fraction = digits.substr(digits.size() - 5);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

std::string stringFromDate_yyMMdd(double date) { return foundation::formatDate(date, "yyyy-MM-dd"); }

std::string getDateString(double date, const std::string& dateFormat) {
    return foundation::formatDate(date, dateFormat);
}

std::optional<double> getDateFromString(const std::string& text, const std::string& dateFormat) {
    return foundation::parseDate(text, dateFormat);
}

std::uint32_t getGprs3GFlowIOBytes() {
    // Only the interface named exactly pdp_ip0 counts.
    return interfaceBytes([](const char* name) { return std::strcmp(name, "pdp_ip0") == 0; });
}

std::uint64_t getInterfaceBytes() {
    // Every up or running interface whose name does not start with "lo" counts; the value is still
    // the 32-bit sum.
    return interfaceBytes([](const char* name) { return std::strncmp(name, "lo", 2) != 0; });
}

}  // namespace PublicMethod
