/*
 * Tests how a photographed QR code becomes a station board. First the decoder alone: readQRCode
 * turns PNG bytes into a status and a text, and gbkToUtf8 is held to its rule that every high byte
 * must open a pair. Then the scanner is driven from the bus query page of QueryTest: a tap
 * presents it, a readable code closes it and pushes an EveryBusInZhanDianPage for the text's first
 * field, and a picture without a code leaves it open with a hint.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "QrCodes.h"
#include "QueryFixture.h"
#include "lines/EveryBusInZhanDianPage.h"
#include "services/QRDecoder.h"
#include "services/QRScannerViewController.h"
#include "services/SoundLog.h"

using namespace querytest;
using services::QRReadResult;

namespace {

// "南门外" in GBK.
const std::string kGbkNanMenWai = "\xC4\xCF\xC3\xC5\xCD\xE2";

// Each picture comes from qrPng, so the decoder sees exactly the listed bytes and mark; plain
// ASCII, which gbkToUtf8 refuses, still reads unchanged as the code's text.
TEST(QrDecoding, ReadsTheCodeTextByTheGbkRule) {
    struct Case {
        std::string bytes;
        bool marked;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"1002;station;x", false, "1002;station;x"},
        {"1002;" + kGbkNanMenWai, false, "1002;南门外"},  // every high byte opens a GBK pair
        {"20061;南门外", true, "20061;南门外"},           // marked UTF-8
    };
    for (const auto& c : cases) {
        const QRReadResult r = services::readQRCode(qrPng(c.bytes, c.marked));
        EXPECT_EQ(r.status, QRReadResult::Status::Read) << c.text;
        EXPECT_EQ(r.text, c.text);
    }
    EXPECT_EQ(services::readQRCode(blankPng()).status, QRReadResult::Status::NoCode);
    EXPECT_EQ(services::readQRCode("not a picture").status, QRReadResult::Status::NotAPicture);
    // A PNG cut to its first 60 bytes counts as no picture at all, not as a picture without a
    // code.
    EXPECT_EQ(services::readQRCode(qrPng("1002").substr(0, 60)).status, QRReadResult::Status::NotAPicture);
}

// Plain ASCII fails as well, so a caller can tell GBK text from text that needs no conversion.
TEST(QrDecoding, TheGbkRuleNeedsEveryHighByteToOpenAPair) {
    EXPECT_EQ(services::gbkToUtf8(kGbkNanMenWai), "南门外");
    EXPECT_FALSE(services::gbkToUtf8("plain ascii"));
    EXPECT_FALSE(services::gbkToUtf8("\xC4"));          // a lead byte at the end
    EXPECT_FALSE(services::gbkToUtf8("\xC4\x7F"));      // no trail byte
    EXPECT_FALSE(services::gbkToUtf8("\x80\x41"));      // 0x80 opens no pair
    EXPECT_FALSE(services::gbkToUtf8("\xE5\x8D\x97"));  // UTF-8 "南": an odd byte left over
}

class QrInputTest : public QueryTest {
protected:
    // The clock runs on by kTransitionSeconds before active() is asked, so the presented scanner
    // is in place; callers still check the pointer.
    std::shared_ptr<services::QRScannerViewController> openScanner(BusPage& page) {
        EXPECT_TRUE(testsupport::tap(page.view()->viewWithTag(10)));
        env.advance(ui::ViewController::kTransitionSeconds);
        return services::QRScannerViewController::active();
    }
};

TEST_F(QrInputTest, AScannedStationCodeOpensItsBoard) {
    auto page = open(1);
    services::SoundLog::shared()->clear();
    auto scanner = openScanner(*page);
    ASSERT_TRUE(scanner);
    // Opening the scanner stores the page's mode under "fromIndex"; open(1) gives "1".
    EXPECT_EQ(PublicMethod::getObjectForKey("fromIndex").stringValue(), "1");
    EXPECT_EQ(page->presentedViewController(), scanner);
    EXPECT_TRUE(scanner->settings().qrReaderOnly);
    EXPECT_FALSE(scanner->settings().oneDimensionalMode);
    EXPECT_TRUE(testsupport::shows(*scanner->view(), "请将二维码置于矩形取景器内扫描."));
    const ui::Rect finder = scanner->viewfinder();
    auto cancel = testsupport::findButton(*scanner->view(), "取消");
    ASSERT_TRUE(cancel);
    // The cancel button is 100 wide, centred on a 320-wide screen (x = 110), and sits 20 below the
    // viewfinder's bottom edge.
    EXPECT_EQ(cancel->frame(), (ui::Rect{(320 - 100) / 2.0, finder.y() + finder.height() + 20, 100, 50}));

    // Three ';'-separated fields with the name in unmarked GBK: the board takes the first field,
    // the log holds the whole text converted to UTF-8, and the first sound is "beep-beep".
    EXPECT_TRUE(scanner->takePicture(qrPng("1002;" + kGbkNanMenWai + ";3")));
    env.advance(1);
    EXPECT_FALSE(page->presentedViewController());
    auto board = harness.topAs<EveryBusInZhanDianPage>();
    ASSERT_TRUE(board);
    EXPECT_EQ(board->stationID(), "1002");
    EXPECT_TRUE(env.logged("1002;南门外;3"));
    ASSERT_FALSE(services::SoundLog::shared()->entries().empty());
    EXPECT_EQ(services::SoundLog::shared()->entries().front().name, "beep-beep");
}

TEST_F(QrInputTest, APictureWithoutACodeKeepsTheScannerOpen) {
    auto page = open(2);
    auto scanner = openScanner(*page);
    ASSERT_TRUE(scanner);
    // Neither a blank PNG nor bytes that are no picture close the scanner; each shows kNoCodeHint.
    for (const std::string& picture : {blankPng(), std::string("garbage")}) {
        EXPECT_FALSE(scanner->takePicture(picture));
        env.settle();
        EXPECT_EQ(scanner->hint(), services::QRScannerViewController::kNoCodeHint);
        EXPECT_EQ(page->presentedViewController(), scanner);
    }
    EXPECT_FALSE(scanner->takePictureFile(env.root() + "/no-such-file.png"));
    // The extra 0.1 s puts the check past the hint's time, after which it is cleared.
    env.advance(services::QRScannerViewController::kHintSeconds + 0.1);
    EXPECT_EQ(scanner->hint(), "");
    // Cancel: the scanner goes, nothing opens.
    ASSERT_TRUE(harness.tapTitle("取消"));
    env.advance(1);
    EXPECT_FALSE(page->presentedViewController());
    EXPECT_EQ(harness.top(), page);
}

TEST_F(QrInputTest, FieldsOfTheCodeText) {
    struct Case {
        std::string code, stationID;
    };
    // The station ID is the text up to the first ';', all of it without one, and empty when the
    // text starts with ';', yet a board still opens; decoding is skipped by calling
    // qrScannerDidRead directly.
    for (const Case& c : std::vector<Case>{{"20061", "20061"}, {"20062;a;b", "20062"}, {";x", ""}}) {
        auto page = open(1);
        auto scanner = openScanner(*page);
        ASSERT_TRUE(scanner);
        page->qrScannerDidRead(*scanner, c.code);
        env.advance(1);
        EXPECT_FALSE(page->presentedViewController());
        auto board = harness.topAs<EveryBusInZhanDianPage>();
        ASSERT_TRUE(board) << c.code;
        EXPECT_EQ(board->stationID(), c.stationID);
        // Two pops, the board and then the query page, so each case opens from the same stack.
        back();
        back();
    }
}

// The ID keeps '&', '=' and "../" as scanned, but no request for it may carry them as extra query
// parameters; asked proves some request was checked.
TEST_F(QrInputTest, AHostileCodeDoesNotChangeTheBoardsQuery) {
    harness.server().reply("/BusService/Query_StaByStationCode/", 200, "{}");
    harness.server().reply("/BusService/Query_ByStationID/", 200, "[]");
    auto page = open(1);
    auto scanner = openScanner(*page);
    ASSERT_TRUE(scanner);
    ASSERT_TRUE(scanner->takePicture(qrPng("1002&RouteID=7&x=../../;z")));
    env.advance(2);
    ASSERT_TRUE(harness.topAs<EveryBusInZhanDianPage>());
    EXPECT_EQ(harness.topAs<EveryBusInZhanDianPage>()->stationID(), "1002&RouteID=7&x=../../");
    bool asked = false;
    for (const auto& r : harness.server().requests()) {
        if (r.path.find("Query_StaByStation") == std::string::npos && r.path.find("Query_ByStationID") == std::string::npos)
            continue;
        asked = true;
        EXPECT_EQ(r.target.find("&x="), std::string::npos) << r.target;
        EXPECT_EQ(r.target.find("RouteID=7"), std::string::npos) << r.target;
    }
    EXPECT_TRUE(asked);
}

}  // namespace
