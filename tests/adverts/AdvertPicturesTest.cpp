// A station's advert list shows its pictures, and shows them again when it is
// opened after other lists' pictures pushed them out of the image loader's
// memory and folder.

#include <gtest/gtest.h>

#include <random>

#include "AdvertFixture.h"
#include "services/ImageLoader.h"
#include "support/Pictures.h"

using namespace adverttest;

namespace advertpictures {

class AdvertPicturesTest : public AdvertTest {
protected:
    void SetUp() override {
        AdvertTest::SetUp();
        // Room for about three pictures in memory and four in the folder.
        services::ImageLoader::shared().setLimits({70 * 1024, 90 * 1024});
        for (const char* station : {"A", "B"}) {
            for (int k = 1; k <= 5; ++k) {
                const std::string name = picturePath(station, k);
                pictures[name] = noise(unsigned(pictures.size()));
                server().reply(name, Reply{200, pictures[name], "image/jpeg", {}});
            }
        }
        // Each station's five adverts, with their pictures.
        server().handle(kStationPath, [this](const ReceivedRequest& r) {
            const std::string station = queryOf(r.target)["position"];
            std::vector<foundation::Value> items;
            for (int k = 1; k <= 5; ++k) {
                foundation::Value item = advert(k);
                item.set("imgurl", server().base() + picturePath(station, k).substr(1));
                items.push_back(item);
            }
            Reply reply;
            reply.body = queryOf(r.target)["page"] == "1" ? pageOf(items) : page(0);
            return reply;
        });
    }
    void TearDown() override {
        services::ImageLoader::shared().setLimits({});
        AdvertTest::TearDown();
    }

    // A JPEG of 96 x 96 pixels of noise, some 20 kB.
    static std::string noise(unsigned seed) {
        std::mt19937 random(seed);
        std::vector<unsigned char> rgb(96 * 96 * 3);
        for (auto& v : rgb) v = static_cast<unsigned char>(random());
        return testsupport::jpegOf(rgb, 96, 96, false, 90, false);
    }
    static std::string picturePath(const std::string& station, int k) {
        return "/pictures/" + station + std::to_string(k) + ".jpg";
    }
    // The pictures the first three rows show, once they have loaded.
    std::vector<std::string> shown(AdvertiseTableController& list) {
        std::vector<std::string> out;
        for (int r = 0; r < 3; ++r) {
            auto cell = row(list, r);
            env.settle();
            auto image = cell ? cell->ivImage->image() : nullptr;
            out.push_back(image ? image->data() : "");
        }
        return out;
    }
    std::vector<std::string> expected(const std::string& station) {
        return {pictures[picturePath(station, 1)], pictures[picturePath(station, 2)],
                pictures[picturePath(station, 3)]};
    }
    void close() {
        harness.stack()->popViewController(true);
        env.advance(kSlide);
        env.settle();
    }

    std::map<std::string, std::string> pictures;
};

}  // namespace advertpictures

using advertpictures::AdvertPicturesTest;

TEST_F(AdvertPicturesTest, AListShowsItsPicturesAgainAfterOtherPicturesPushedThemOut) {
    auto a = openStation("市民广场", "A");
    ASSERT_EQ(shown(*a->advertiseTableController()), expected("A"));
    close();
    auto b = openStation("星湖新城", "B");
    ASSERT_EQ(shown(*b->advertiseTableController()), expected("B"));
    close();
    b.reset();
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(server().requestCount(picturePath("A", k)), 1u) << k;

    a = openStation("市民广场", "A");
    EXPECT_EQ(shown(*a->advertiseTableController()), expected("A"));
    // Let go from memory and from the folder, they were asked for again.
    EXPECT_EQ(server().requestCount(picturePath("A", 1)), 2u);
    EXPECT_LE(services::ImageLoader::shared().memoryBytes(), 70u * 1024);
}
