/*
 * Checks DeviceIdentifier::value, the UUID kept at path(). A first call gives a valid identifier,
 * writes it with a newline and logs nothing about it; later calls and later visits to the same
 * root give it back, while another root gets another one. Damaged contents are replaced and
 * logged, and good contents of either case are returned unchanged. When the file cannot be
 * written, one identifier still holds for the whole run and stays out of the log. Eight threads
 * asking at once all get the same value.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "foundation/AppFolders.h"
#include "services/DeviceIdentifier.h"
#include "support/AppEnvironment.h"

using services::DeviceIdentifier;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode keeps embedded NUL bytes, and trunc stops shorter contents from leaving the tail of
// earlier ones.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class DeviceIdentifierTest : public testsupport::AppTest {};

}  // namespace

TEST_F(DeviceIdentifierTest, OneIdentifierForEveryCallAndEveryRun) {
    const std::string id = DeviceIdentifier::value();
    EXPECT_TRUE(DeviceIdentifier::isValid(id)) << id;
    EXPECT_EQ(id, DeviceIdentifier::value());
    EXPECT_EQ(readFile(DeviceIdentifier::path()), id + "\n");
    EXPECT_FALSE(env.logged("device identifier"));  // a first run is no news

    // Another installation gets another identifier; back in the first, the file still answers.
    foundation::AppFolders::setRoot(env.root() + "/other");
    const std::string other = DeviceIdentifier::value();
    EXPECT_TRUE(DeviceIdentifier::isValid(other));
    EXPECT_NE(other, id);
    foundation::AppFolders::setRoot(env.root());
    EXPECT_EQ(DeviceIdentifier::value(), id);
}

TEST_F(DeviceIdentifierTest, ADamagedFileGetsANewIdentifier) {
    const std::vector<std::string> damaged = {
        "",
        "garbage",
        std::string("\0\0\0\0", 4),
        "6F9619FF-8B86-D011-B42D-00CF4FC964FF",   // version 1
        "6F9619FF-8B86-4011-C42D-00CF4FC964FF",   // not the RFC 4122 variant
        "6F9619FF-8B86-4011-B42D-00CF4FC964F",    // one digit short
        "6F9619FF-8B86-4011-B42D-00CF4FC964FG",   // not hexadecimal
        "6F9619FF8B86-4011-B42D-00CF4FC964FF0",   // dash misplaced
        " 6F9619FF-8B86-4011-B42D-00CF4FC964FF",  // blank before
        std::string(10000, 'A'),
    };
    for (const auto& bytes : damaged) {
        // PrintToString escapes the NUL bytes, and substr keeps the 10000-byte case short.
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 40)));
        writeFile(DeviceIdentifier::path(), bytes);
        const std::string id = DeviceIdentifier::value();
        EXPECT_TRUE(DeviceIdentifier::isValid(id)) << id;
        EXPECT_EQ(readFile(DeviceIdentifier::path()), id + "\n");
        // A second call must return the replacement, so the new value must be read back or
        // remembered rather than drawn again.
        EXPECT_EQ(DeviceIdentifier::value(), id);
    }
    // Checked once after the loop, since every case should have logged this.
    EXPECT_TRUE(env.logged("device identifier file damaged: a new identifier was made"));

    // A good file of either case, with or without its newline, is kept as it is.
    for (const std::string good : {"6f9619ff-8b86-4011-b42d-00cf4fc964ff", "6F9619FF-8B86-4011-A42D-00CF4FC964FF\n"}) {
        writeFile(DeviceIdentifier::path(), good);
        // value() returns no newline, so it is added back when the file had one; the file's upper
        // or lower case must come back as it was written.
        EXPECT_EQ(DeviceIdentifier::value() + (good.back() == '\n' ? "\n" : ""), good);
    }
}

TEST_F(DeviceIdentifierTest, AFileThatCannotBeWrittenStillGivesOneIdentifierForTheRun) {
    // A directory at the file's path makes it impossible to open as a file.
    fs::create_directories(DeviceIdentifier::path());  // a folder where the file belongs
    const std::string id = DeviceIdentifier::value();
    EXPECT_TRUE(DeviceIdentifier::isValid(id));
    EXPECT_EQ(DeviceIdentifier::value(), id);
    EXPECT_TRUE(env.logged("cannot keep the device identifier"));
    for (const auto& line : env.logLines()) EXPECT_EQ(line.find(id), std::string::npos) << line;
}

TEST_F(DeviceIdentifierTest, ThreadsAskingAtOnceGetTheSameIdentifier) {
    std::vector<std::string> ids(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and ids is sized before any thread starts, so the
    // references stay valid.
    for (auto& id : ids) threads.emplace_back([&id] { id = DeviceIdentifier::value(); });
    for (auto& t : threads) t.join();
    // The set collapses duplicates, so a size of one means all eight values match.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
    EXPECT_TRUE(DeviceIdentifier::isValid(ids[0]));
}
