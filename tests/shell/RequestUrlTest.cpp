/*
 * Checks the PublicMethod URL builders against a configuration loaded with three known base
 * addresses. Each builder's result must be exactly one base, then a fixed path, then any
 * arguments. SetUp loads the bases before every test and TearDown resets the configuration, so no
 * test sees another test's bases. A last test checks that postRequest turns a request into a POST
 * whose form body pairs keys with values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/AppEnvironment.h"
#include "net/HttpRequest.h"
#include "shell/AppConfig.h"
#include "shell/PublicMethod.h"

namespace {

// Each base ends in a slash, so every expected URL is a plain concatenation of base and path, with
// no separator added by the test.
const std::string kMain = "http://bus.example:8080/api/";
const std::string kPlan = "http://plan.example/";
const std::string kAdvert = "https://ads.example/o2o/adService/";

class RequestUrlTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        // The bases are passed as command-line style options, alongside the test environment's
        // root directory.
        AppConfig::load(env.root(), {"--main-base=" + kMain, "--plan-base=" + kPlan, "--advert-base=" + kAdvert});
    }
    // AppConfig::load and reset are static, so the configuration is shared state; resetting it
    // here keeps these bases out of later tests.
    void TearDown() override { AppConfig::reset(); }
};

// One row of the table: a label for failure messages, a callable that produces the URL, and the
// exact string it must equal.
struct BuilderCase {
    const char* name;
    std::function<std::string()> build;
    std::string expected;
};

TEST_F(RequestUrlTest, EveryBuilderIsItsBaseFollowedByItsLiteral) {
    using namespace PublicMethod;
    // Builders without arguments go straight into the std::function, and builders with arguments
    // are wrapped in lambdas with fixed inputs, so every row is called the same way. Many expected
    // strings end in "?" or "&" for the caller's own query, e.g. the station-id builder already
    // carries RouteID=-1&.
    const BuilderCase cases[] = {
        {"getGongJiaoListInfo", getGongJiaoListInfo, kMain + "BusService/Require_RouteStatData/?"},
        {"getRealTimequery", getRealTimequery, kMain + "BusService/Query_ByRouteID/?"},
        {"getLuMapRealTimequery", getLuMapRealTimequery, kMain + "BusService/QueryDetail_ByRouteID/?"},
        {"getDiTuZheXianTu", getDiTuZheXianTu, kMain + "BusService/Require_RouteLine/?"},
        {"getEachZhanDianInfo", getEachZhanDianInfo, kMain + "BusService/Query_ByStationID/?"},
        {"getGongJiaoListInfoByZhanDianId", getGongJiaoListInfoByZhanDianId,
         kMain + "BusService/Query_ByStationID/?RouteID=-1&"},
        {"getGongJiaoListInfoByZhanDianName", getGongJiaoListInfoByZhanDianName,
         kMain + "BusService/Query_StaByStationNameOri/?"},
        {"getStationInfo", [] { return getStationInfo("0571-3"); },
         kMain + "BusService/Query_StaByStationCode/?StationCode=0571-3"},
        {"getdaochengerweima", getdaochengerweima, kMain + "BusService/Query_StaByStationCode/?"},
        {"getDaoZhanTiXing", getDaoZhanTiXing, kMain + "BusService/Require_BusPosition/?"},
        {"getRouteSchedule", getRouteSchedule, kMain + "BusService/Query_LinemomentNP/?"},
        {"getbanbengengxin", getbanbengengxin, kMain + "BusService/UpdateIOS/?"},
        {"getNewsPageUrl", [] { return getNewsPageUrl(1); }, kMain + "BusService/Query_ByNewInfoPartNP/?Index=1"},
        {"getNewInfoNP", getNewInfoNP, kMain + "BusService/Query_NewInfoNP/?"},
        {"getShiWuZhaoLingInfo", getShiWuZhaoLingInfo, kMain + "BusService/Query_LostGoods/?"},
        {"getZhouBianGongjiaoListInfo", getZhouBianGongjiaoListInfo, kMain + "BusService/Query_NearbyStatInfo/?"},
        {"getZhouBianICListInfo", getZhouBianICListInfo, kMain + "BusService/Query_NearbyICInfo/?"},
        {"getZhouBianZiXingCheListInfo", getZhouBianZiXingCheListInfo,
         kMain + "BusService/Query_NearbyHireCycleInfo/?"},
        {"getQueryNearInfoUrl",
         [] { return getQueryNearInfoUrl(URLEncodedString("银行"), "120.58", "31.29", 1000); },
         kMain + "BusService/Query_NearInfo/?pname=%E9%93%B6%E8%A1%8C&Longitude=120.58&Latitude=31.29&Range=1000"},
        {"getChuXingGongJiaoApi", getChuXingGongJiaoApi,
         kPlan + "bus/getBusBigCity.jsp?&width=1088&height=584&customer=2&all=1&walkShow=1&merge=false&encode=utf-8"},
        {"getHomePageAdvertise", getHomePageAdvertise, kAdvert + "getHomePage.xhtml"},
        {"getCityAdvertise", [] { return getCityAdvertise(3, 20); }, kAdvert + "getCityData.xhtml?page=3&rows=20"},
        {"getStationAdvertise", [] { return getStationAdvertise("12", 2, 10); },
         kAdvert + "getStationData.xhtml?page=2&rows=10&position=12"},
        {"getUpdateAdvertiseClickUrl", [] { return getUpdateAdvertiseClickUrl("7", "3"); },
         kAdvert + "updateClickNum.xhtml?id=7&location=3"},
        {"getClientRegisterUrl", [] { return getClientRegisterUrl("u", "b", "m", "o", "s", "n", "v"); },
         kMain + "BusService/ClientRegister/?UUID=u&Brand=b&Model=m&OS=o&SDK=s&AppName=n&AppVersion=v"},
        {"getAllBusInfo", getAllBusInfo, kMain + "BusService/Require_AllRouteData/?"},
        {"getguanggaoInfo", getguanggaoInfo, kMain + "BusService/Query_ByNewInfo/?"},
        {"getCheLiangChaXun", getCheLiangChaXun, kMain + "BusService/Require_BusState/?"},
        {"getYiJianFanKui", getYiJianFanKui,
         kMain + "FeedBackInfo/?ContactInfo=&Caption=&Content=。。。&pName=&pType=&MailInfo="},
    };
    // The row's name goes into the failure message, so a mismatch names the broken builder and the
    // loop still checks the remaining rows.
    for (const auto& c : cases) EXPECT_EQ(c.build(), c.expected) << c.name;
}

// The argument mixes printf-like sequences with an already escaped %25. The expected URL holds
// them byte for byte, so the builder neither formats through its argument nor URL-encodes it.
TEST_F(RequestUrlTest, BuildersPutArgumentsInUnchanged) {
    // A "%" in an argument is text, not a placeholder; nothing is escaped twice.
    EXPECT_EQ(PublicMethod::getStationInfo("%@%d%25"), kMain + "BusService/Query_StaByStationCode/?StationCode=%@%d%25");
}

// postRequest pairs keys with values and stops at the shorter list: three keys with two values
// give two pairs, and one key with two values gives one.
TEST_F(RequestUrlTest, PostRequestAddsPairsUpToTheShorterList) {
    auto request = net::HttpRequest::make(kMain + "BusService/FeedBackInfoNP/");
    PublicMethod::postRequest(*request, {"a", "b", "c"}, {"1", "2"});
    EXPECT_TRUE(request->isPost());
    // Pairs are joined in list order with "&", and each key is joined to its value with "=".
    EXPECT_EQ(request->formBody(), "a=1&b=2");

    auto more = net::HttpRequest::make(kMain);
    PublicMethod::postRequest(*more, {"a"}, {"1", "2"});
    EXPECT_EQ(more->formBody(), "a=1");
}

}  // namespace
