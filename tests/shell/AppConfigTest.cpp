/*
 * Checks how AppConfig::load builds the configuration from built-in defaults, then config.json in
 * the given root, then "--name=value" options, with later sources winning. ServerBase reads its
 * addresses from the result. An invalid value is logged by its option or file key and skipped, so
 * the earlier value stays. Keys and secrets must never reach the log. TearDown resets the global
 * configuration after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/AppEnvironment.h"
#include "shell/AppConfig.h"
#include "shell/ServerBase.h"

namespace {

class AppConfigTest : public testsupport::AppTest {
protected:
    void TearDown() override { AppConfig::reset(); }

    // This is the file load() reads from env.root().
    void writeConfig(const std::string& text) { std::ofstream(env.root() + "/config.json") << text; }
};

TEST_F(AppConfigTest, DefaultsPointAtTheDemoServer) {
    // An empty option list with no config.json leaves every value at its default.
    AppConfig::load(env.root(), {});  // no config.json
    EXPECT_EQ(ServerBase::mainAPI(), "http://127.0.0.1:8765/");
    EXPECT_EQ(ServerBase::transferPlan(), "http://127.0.0.1:8765/");
    EXPECT_EQ(ServerBase::coordinate(), "http://127.0.0.1:8765/");
    EXPECT_EQ(ServerBase::advert(), "http://127.0.0.1:8765/o2o/adService/");
    EXPECT_EQ(ServerBase::mapFiles(), "http://127.0.0.1:8765/mapdata/");
    const AppConfig config = AppConfig::current();
    EXPECT_EQ(config.cityCode, "320500");
    EXPECT_EQ(config.version, "1.0.0");
    EXPECT_EQ(config.displayName, "柯岚公交");
    // Only the share key's length and the other keys' presence are checked, never their values.
    EXPECT_EQ(config.shareKey.size(), 12u);
    EXPECT_FALSE(config.speechKey.empty());
    EXPECT_FALSE(config.speechSecret.empty());
}

// The file sets the city code as a number and the option replaces it with a string. "--data" and
// the positional argument have no effect here.
TEST_F(AppConfigTest, OptionsOverrideTheFile) {
    writeConfig(R"({"main-base": "http://file.example/api", "map-base": "https://maps.example/files/",
                    "city-code": 320600, "version": "2.3.1", "display-name": "柯岚公交测试"})");
    AppConfig::load(env.root(), {"--data=/somewhere", "--main-base=https://cli.example:9000/bus", "--city-code=320700",
                                 "--share-key=0123456789ab", "positional"});
    EXPECT_EQ(ServerBase::mainAPI(), "https://cli.example:9000/bus/");
    // The file's map base stays because no option replaced it, and the plan base keeps its
    // default.
    EXPECT_EQ(ServerBase::mapFiles(), "https://maps.example/files/");
    EXPECT_EQ(ServerBase::transferPlan(), "http://127.0.0.1:8765/");
    const AppConfig config = AppConfig::current();
    EXPECT_EQ(config.cityCode, "320700");
    EXPECT_EQ(config.shareKey, "0123456789ab");
    EXPECT_EQ(config.version, "2.3.1");
    EXPECT_EQ(config.displayName, "柯岚公交测试");
}

TEST_F(AppConfigTest, InvalidValuesAreLoggedByNameAndLeaveThePreviousValue) {
    writeConfig(R"({"main-base": "http://file.example/", "city-code": "320600", "advert-base": 17})");
    // The values are rejected for a non-http scheme, a missing scheme, an empty host, a space in
    // the host, a query, a non-digit city code, upper-case hex, an empty value and a missing '='.
    // The file's numeric advert-base is rejected too.
    const std::vector<std::string> options = {
        "--main-base=ftp://other.example/", "--plan-base=127.0.0.1:8765/", "--coordinate-base=http://",
        "--advert-base=http://a b/",        "--map-base=http://x/?q=1",    "--city-code=32a0",
        "--share-key=0123456789AB",         "--speech-key=",               "--speech-secret",
    };
    AppConfig::load(env.root(), options);
    for (const char* name : {"--main-base", "--plan-base", "--coordinate-base", "--advert-base", "--map-base",
                             "--city-code", "--share-key", "--speech-key", "--speech-secret", "config.json: advert-base"}) {
        EXPECT_TRUE(env.logged(std::string(name) + " rejected")) << name;
    }
    const AppConfig defaults;
    const AppConfig config = AppConfig::current();
    // A rejected option keeps the file's value where the file gave one; otherwise the default
    // stays.
    EXPECT_EQ(config.mainBase, "http://file.example/");
    EXPECT_EQ(config.cityCode, "320600");
    EXPECT_EQ(config.planBase, defaults.planBase);
    EXPECT_EQ(config.advertBase, defaults.advertBase);
    EXPECT_EQ(config.mapBase, defaults.mapBase);
    EXPECT_EQ(config.shareKey, defaults.shareKey);
    EXPECT_EQ(config.speechKey, defaults.speechKey);
    EXPECT_EQ(config.speechSecret, defaults.speechSecret);
}

TEST_F(AppConfigTest, CorruptFileKeepsDefaultsAndOptionsStillApply) {
    // The JSON is cut short, so none of its values apply; the option is still applied and gets its
    // trailing slash.
    writeConfig(R"({"main-base": "http://file.example/")");
    AppConfig::load(env.root(), {"--plan-base=http://plan.example"});
    EXPECT_TRUE(env.logged("config.json is not a JSON object"));
    EXPECT_EQ(ServerBase::mainAPI(), "http://127.0.0.1:8765/");
    EXPECT_EQ(ServerBase::transferPlan(), "http://plan.example/");
}

TEST_F(AppConfigTest, KeysNeverReachTheLog) {
    // The file's share key is kept because the option's key is rejected, and its speech secret is
    // kept because the option's secret holds a control byte. The speech key option replaces the
    // file's.
    writeConfig(R"({"share-key": "abcdef012345", "speech-key": "file-speech-KEY", "speech-secret": "FILE-secret"})");
    AppConfig::load(env.root(), {"--speech-key=cli-speech-KEY", "--share-key=NOT-HEX-KEY!", "--speech-secret=bad\x01secret"});
    const AppConfig config = AppConfig::current();
    EXPECT_EQ(config.shareKey, "abcdef012345");
    EXPECT_EQ(config.speechKey, "cli-speech-KEY");
    EXPECT_EQ(config.speechSecret, "FILE-secret");
    // describe() shows only that the share key is set, not its value.
    EXPECT_NE(config.describe().find("share-key=(set)"), std::string::npos);

    ASSERT_FALSE(env.logLines().empty());
    for (const auto& line : env.logLines()) {
        // No log line may hold a key, including fragments of the rejected secret.
        for (const char* secret : {"abcdef012345", "file-speech-KEY", "FILE-secret", "cli-speech-KEY", "NOT-HEX-KEY",
                                   "secret\x01", "bad"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

}  // namespace
