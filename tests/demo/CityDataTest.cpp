// The sample data is read whole and checked; a broken edit stops the server
// with the file named instead of giving odd replies.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "demo/CityData.h"

namespace {

namespace fs = std::filesystem;

// Reads a whole file as text. A file that cannot be opened yields an empty string.
std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CityData, TheSampleDataFitsTogether) {
    // The shipped data folder, whose path the build provides as KELAN_DEMO_DATA_DIR.
    const auto d = demo::CityData::load(KELAN_DEMO_DATA_DIR);
    EXPECT_GE(d.lines.size(), 12u);
    std::size_t calls = 0;
    for (const auto& stop : d.stops) {
        // Looking up a stop by its id must return the very element in d.stops, which also means no
        // two stops share an id.
        EXPECT_EQ(d.stop(stop.id), &stop);
        // Summing the calls at each stop's index over all stops must equal the count of stops
        // listed across every direction. Each listing is then exactly one call, with none lost and
        // none counted twice.
        calls += d.callsAt(d.stopIndex(stop)).size();
    }
    std::size_t listed = 0;
    for (const auto& line : d.lines)
        for (const auto& dir : line.directions) listed += dir.stops.size();
    EXPECT_EQ(calls, listed);
    EXPECT_EQ(d.version["EditionNum"], "1.0.0");
    EXPECT_EQ(d.mapFiles.size(), 2u);
}

// Each case makes one text edit in one file of a fresh copy. Loading must then throw DataError
// with exactly the given message, which names the file and, for lines, the line too.
TEST(CityData, ABrokenFileIsNamed) {
    struct Case {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    };
    const Case cases[] = {
        {"lines.json", "\"20681\"", "\"99999\"", "lines.json (1路): unknown station \"99999\""},
        {"lines.json", "\"21:28\"", "\"23:52\"", "lines.json (1路): the last trip runs past midnight"},
        {"lines.json", "\"21:28\"", "\"21:30\"",
         "lines.json (1路): the last departure is not one of the departures every 8 minutes from the first"},
        {"stations.json", "\"20062\"", "\"20061\"", "stations.json: repeated StationID 20061"},
        {"stations.json", "null", "5", "stations.json: \"StationMemo\" must be a text or null"},
        {"news.json", "[\"102\"", "[\"999\"", "news.json: notice 5026 names unknown \"999\""},
        {"adverts.json", "/pictures/ad-701.jpg", "/pictures/../ad-701.jpg",
         "adverts.json: picture /pictures/../ad-701.jpg is not in the folder pictures"},
        {"charter.json", "/pictures/charter-street-2.jpg", "/pictures/charter-street-9.jpg",
         "charter.json: picture /pictures/charter-street-9.jpg is not in the folder pictures"},
        {"service.json", "\"mapdata/base.pvf\"", "\"../stations.json\"",
         "service.json: a map file must lie below the data folder: ../stations.json"},
        {"service.json", "\"mapdata/base.pvf\"", "\"mapdata/none.pvf\"",
         "service.json: the map file mapdata/none.pvf cannot be read"},
        {"docs.json", "{", "[", "docs.json: not valid JSON"},
        {"docs.json", "\"legalnotices\"", "\"legal\"", "docs.json: the legal notices (\"legalnotices\") are missing"},
    };
    // mkdtemp rewrites the trailing XXXXXX in place, so the name must be a writable array.
    char folderName[] = "/tmp/kelan-demo-data-XXXXXX";
    ASSERT_NE(mkdtemp(folderName), nullptr);
    const fs::path folder(folderName);
    for (const auto& c : cases) {
        // Copying with overwrite before each case restores whatever the previous case broke, so
        // every case differs from the good data by one edit.
        fs::copy(KELAN_DEMO_DATA_DIR, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        std::string text = read(folder / c.file);
        // Only the first occurrence of from is replaced. The assertion stops the test if the data
        // no longer holds that text.
        const auto at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        // The temporary stream is flushed and closed at the end of this statement, before load
        // reads the file.
        std::ofstream(folder / c.file) << text;
        try {
            demo::CityData::load(folder.string());
            // This is reached only when load did not throw, and it reports the message that was
            // expected.
            ADD_FAILURE() << c.message;
        } catch (const demo::DataError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    fs::remove_all(folder);
    // A folder that does not exist also throws DataError.
    EXPECT_THROW(demo::CityData::load("/nonexistent/kelan"), demo::DataError);
}

}  // namespace
