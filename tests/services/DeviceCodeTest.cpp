/*
 * Checks DeviceIdentifier::hexCode, a second per-installation code kept in a file apart from the
 * UUID: it must be 40 lower-case hex digits, written with a trailing newline, returned again after
 * the store is reopened, different under another folder root, and never found in any log line. A
 * file of the wrong length, case or alphabet must be replaced by a fresh valid code, with the
 * damage logged but the new code kept out of the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/AppFolders.h"
#include "services/DeviceIdentifier.h"
#include "support/AppEnvironment.h"
#include "support/Files.h"

using services::DeviceIdentifier;

namespace {

class DeviceCodeTest : public testsupport::AppTest {};

}  // namespace

TEST_F(DeviceCodeTest, FortyLowerCaseHexDigitsKeptForEveryRunAndNeverLogged) {
    const std::string code = DeviceIdentifier::hexCode();
    ASSERT_EQ(code.size(), 40u);
    EXPECT_TRUE(DeviceIdentifier::isValidHexCode(code)) << code;
    // Checks the lower-case form on its own, so the test does not rest only on isValidHexCode
    // agreeing.
    EXPECT_EQ(code.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(testsupport::readFile(DeviceIdentifier::hexCodePath()), code + "\n");
    // Kept apart from the UUID, and the same on the next run.
    EXPECT_NE(DeviceIdentifier::hexCodePath(), DeviceIdentifier::path());
    env.reopenStore();
    EXPECT_EQ(DeviceIdentifier::hexCode(), code);

    // Another installation draws another code.
    foundation::AppFolders::setRoot(env.root() + "/other");
    EXPECT_NE(DeviceIdentifier::hexCode(), code);
    // Restores the test's own root so that later calls use the first installation again.
    foundation::AppFolders::setRoot(env.root());
    for (const auto& line : env.logLines()) EXPECT_EQ(line.find(code), std::string::npos) << line;
}

TEST_F(DeviceCodeTest, ADamagedFileGetsANewCodeSaidWithoutIt) {
    const std::string damaged[] = {
        "",
        std::string(39, 'a'),
        std::string(41, 'a'),
        std::string(40, 'A'),             // upper case is not the form
        std::string(39, 'a') + "g",
        std::string(10000, 'a'),
    };
    for (const auto& bytes : damaged) {
        // Only the first 42 bytes go into the trace, so the 10000-byte case stays readable.
        SCOPED_TRACE(bytes.substr(0, 42));
        // Truncating overwrites whatever code the case before left in the file.
        std::ofstream(DeviceIdentifier::hexCodePath(), std::ios::binary | std::ios::trunc) << bytes;
        const std::string code = DeviceIdentifier::hexCode();
        EXPECT_TRUE(DeviceIdentifier::isValidHexCode(code));
        EXPECT_EQ(testsupport::readFile(DeviceIdentifier::hexCodePath()), code + "\n");
        EXPECT_TRUE(env.logged("device identifier file damaged"));
        for (const auto& line : env.logLines()) EXPECT_EQ(line.find(code), std::string::npos) << line;
    }
}
