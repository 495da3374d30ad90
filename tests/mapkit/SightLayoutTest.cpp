#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mapkit/MBMapView.h"
#include "support/AppEnvironment.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using namespace mapkit;

namespace {

constexpr MapPoint kSightCentre{12057990, 3129920};

struct SightClickPage : MBMapViewDelegate {
    std::vector<std::pair<MBAnnotation*, int>> clicks;
    void onAnnotationClicked(MBMapView&, MBAnnotation& a, int area) override { clicks.emplace_back(&a, area); }
};

class SightLayoutTest : public testsupport::AppTest {
protected:
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    std::shared_ptr<MBMapView> map = std::make_shared<MBMapView>(ui::Rect{0, 40, 320, 500});
    std::shared_ptr<SightClickPage> page = std::make_shared<SightClickPage>();

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(map);
        map->setWorldCenter(kSightCentre);
        map->setDelegate(page);
    }
    // A marker with its callout shown, dx map units east of the square.
    std::shared_ptr<MBAnnotation> marker(int z, int dx, const std::string& title) {
        auto a = std::make_shared<MBAnnotation>(z, MapPoint{kSightCentre.x + dx, kSightCentre.y}, MBIcon::kStation,
                                                ui::Point{0.5, 0.8});
        a->setTitle(title);
        map->addAnnotation(a);
        return a;
    }
    std::vector<MBAnnotation*> drawOrder() const {
        std::vector<MBAnnotation*> out;
        for (const auto& m : map->markersInSight()) out.push_back(m.marker.get());
        return out;
    }
    std::vector<MBAnnotation*> laidOut() const {
        std::vector<MBAnnotation*> out;
        for (const auto& m : map->markersInSight()) {
            if (m.callout) out.push_back(m.marker.get());
        }
        return out;
    }
};

}  // namespace

// Four callouts in a row, each running into its neighbours': the one shown
// last comes first, and each of the others shows unless it runs into one
// laid out before it. The markers are drawn by z-level, then as added.
TEST_F(SightLayoutTest, OverlappingCalloutsKeepTheirWinnersAndDrawOrder) {
    // 10 units apart at zoom 10: some 2 points; callouts are 40 points wide
    // at the least, so 25 points (about 117 units here) apart they overlap.
    auto a = marker(2, 0, "甲");
    auto b = marker(2, 117, "乙");
    auto c = marker(1, 234, "丙");
    auto d = marker(2, 351, "丁");
    for (auto* m : {a.get(), b.get(), c.get(), d.get()}) m->showCallout(true);
    EXPECT_EQ(drawOrder(), (std::vector<MBAnnotation*>{c.get(), a.get(), b.get(), d.get()}));
    // 丁 (shown last) first, 丙 runs into it; 乙 does not; 甲 runs into 乙.
    const auto boxOf = [&](const MBAnnotation& m) { return map->calloutLayout(m); };
    ASSERT_TRUE(boxOf(*d) && boxOf(*b));
    EXPECT_FALSE(boxOf(*a));
    EXPECT_FALSE(boxOf(*c));
    EXPECT_EQ(laidOut(), (std::vector<MBAnnotation*>{b.get(), d.get()}));

    // Shown again, 甲 comes first: 乙 now runs into it and 丙 still into 丁.
    a->showCallout(true);
    EXPECT_EQ(laidOut(), (std::vector<MBAnnotation*>{a.get(), d.get()}));
    EXPECT_FALSE(map->calloutLayout(*b));
    EXPECT_EQ(drawOrder(), (std::vector<MBAnnotation*>{c.get(), a.get(), b.get(), d.get()}));

    // A tap where 甲's and 乙's callouts would overlap reaches 甲's.
    const auto box = map->calloutLayout(*a)->box;
    window->tap(map->convertPointToWindow({box.maxX() - 2, box.midY()}));
    ASSERT_EQ(page->clicks.size(), 1u);
    EXPECT_EQ(page->clicks[0].first, a.get());
    EXPECT_EQ(page->clicks[0].second, MBClickArea::kCallout);
}

// Markers far out of sight take no part in a frame's layout; a drag through
// the window brings them in, and those left behind drop out.
TEST_F(SightLayoutTest, OnlyMarkersNearSightAreLaidOut) {
    std::vector<std::shared_ptr<MBAnnotation>> row;
    for (int i = 0; i < 2000; ++i) row.push_back(marker(2, i * 400, "站" + std::to_string(i)));  // 400 units apart
    for (const auto& m : row) m->showCallout(true);
    const auto inView = [&] {
        std::size_t n = 0;
        for (const auto& m : row) n += map->iconFrame(*m).intersects(map->bounds());
        return n;
    };
    const auto& first = map->markersInSight();
    EXPECT_GE(first.size(), inView());
    EXPECT_LT(first.size(), 100u) << "a screen and its margin, not the whole row";
    EXPECT_EQ(map->markersInSight().front().marker, row.front()) << "nothing west of the square";

    // Drag the row leftwards by a screen.
    for (int i = 0; i < 16; ++i) window->drag({300, 300}, {20, 300});
    std::size_t firstInSight = row.size();
    for (std::size_t i = 0; i < row.size() && firstInSight == row.size(); ++i) {
        if (map->iconFrame(*row[i]).intersects(map->bounds())) firstInSight = i;
    }
    ASSERT_GT(firstInSight, 45u);
    EXPECT_FALSE(map->calloutLayout(*row.front())) << "left far behind";
    std::vector<ui::Rect> shown;
    for (const auto& m : map->markersInSight()) {
        if (!m.callout) continue;
        for (const auto& r : shown) EXPECT_FALSE(r.intersects(m.callout->box));
        shown.push_back(m.callout->box);
    }
    EXPECT_FALSE(shown.empty());
    // A tap on a marker in sight reaches it.
    const ui::Rect icon = map->iconFrame(*row[firstInSight + 2]);
    window->tap(map->convertPointToWindow({icon.midX(), icon.maxY() - 2}));
    ASSERT_FALSE(page->clicks.empty());
    EXPECT_EQ(page->clicks.back().first, row[firstInSight + 2].get());
}

// Adding and removing markers and lines: each once, in the order added,
// however many the map holds.
TEST_F(SightLayoutTest, ManyMarkersAndLinesComeAndGoInOrder) {
    std::vector<std::shared_ptr<MBAnnotation>> added;
    for (int i = 0; i < 5000; ++i) {
        added.push_back(marker(2, i, "站"));
        map->addAnnotation(added.back());  // already there: nothing
    }
    EXPECT_EQ(map->annotations(), added);
    for (std::size_t i = 0; i < added.size(); i += 2) map->removeAnnotation(added[i]);
    std::vector<std::shared_ptr<MBAnnotation>> odd;
    for (std::size_t i = 1; i < added.size(); i += 2) odd.push_back(added[i]);
    EXPECT_EQ(map->annotations(), odd);
    for (const auto& m : map->markersInSight()) EXPECT_EQ(m.marker->position().x % 2, (kSightCentre.x + 1) % 2);
    // A marker that moves moves in the layout too.
    odd[0]->setPosition({kSightCentre.x + 10'000'000, kSightCentre.y});
    for (const auto& m : map->markersInSight()) EXPECT_NE(m.marker, odd[0]);

    std::vector<std::shared_ptr<MBPolylineOverlay>> lines;
    for (int i = 0; i < 3000; ++i) {
        lines.push_back(std::make_shared<MBPolylineOverlay>(
            std::vector<MapPoint>{{kSightCentre.x + i * 1000, kSightCentre.y}, {kSightCentre.x + i * 1000 + 10, kSightCentre.y + 10}},
            false));
        map->addOverlay(lines.back());
    }
    map->removeOverlay(lines[1]);
    lines.erase(lines.begin() + 1);
    EXPECT_EQ(map->overlays(), lines);
    // Only the lines near sight are drawn: a screen is some 1,100 units wide.
    const auto& near = map->overlaysInSight();
    EXPECT_FALSE(near.empty());
    EXPECT_LT(near.size(), 10u);
    EXPECT_EQ(near.front(), lines.front().get());
}

// A line zoomed out is drawn with no more points than the screen tells
// apart: its ends stay, and every piece keeps its own.
TEST_F(SightLayoutTest, LinesAreDrawnWithThePointsTheirZoomLevelShows) {
    std::vector<MapPoint> points;
    std::vector<std::size_t> starts;
    for (int piece = 0; piece < 3; ++piece) {
        if (piece) starts.push_back(points.size());
        for (int i = 0; i < 1000; ++i) points.push_back({kSightCentre.x + piece * 100000 + i * 10, kSightCentre.y + (i % 2) * 3});
    }
    MBPolylineOverlay line(points, starts, false);
    ASSERT_EQ(line.pieceCount(), 3u);
    // Zoom 10: 4 units a point; 10 units apart tell apart.
    EXPECT_EQ(line.shapeFor(10, 4).points.size(), points.size());
    // Zoom 3: 512 units a point: about one point kept in 26.
    const auto& far = line.shapeFor(3, 512);
    ASSERT_EQ(far.pieces.size(), 3u);
    EXPECT_LT(far.points.size(), 200u);
    for (int piece = 0; piece < 3; ++piece) {
        const auto& p = far.pieces[std::size_t(piece)];
        EXPECT_EQ(far.points[p.begin], points[std::size_t(piece) * 1000]);
        EXPECT_EQ(far.points[p.end - 1], points[std::size_t(piece) * 1000 + 999]);
        for (std::size_t i = p.begin + 1; i + 1 < p.end; ++i) {
            EXPECT_GE(std::hypot(far.points[i].x - far.points[i - 1].x, far.points[i].y - far.points[i - 1].y), 256);
        }
    }
    EXPECT_EQ(line.bounds().least, (MapPoint{kSightCentre.x, kSightCentre.y}));
    EXPECT_EQ(line.bounds().greatest, (MapPoint{kSightCentre.x + 200000 + 9990, kSightCentre.y + 3}));
}

// A piece drawn with the very points of one before it is drawn once: a plan
// whose legs repeat costs what one of each costs. The line keeps every piece
// it was made with.
TEST_F(SightLayoutTest, PiecesThatLieOverOneAnotherAreDrawnOnce) {
    const auto at = [](int x, int y) { return MapPoint{kSightCentre.x + x, kSightCentre.y + y}; };
    const std::vector<std::vector<MapPoint>> legs = {
        {at(0, 0), at(100, 40), at(800, 0)},  // a
        {at(0, 100), at(800, 100)},           // b
        {at(0, 0), at(100, 40), at(800, 0)},  // a again
        {at(800, 100), at(0, 100)},           // b the other way: its dashes start at its own end
        {at(0, 0), at(100, 40)},              // the start of a
        {at(0, 0), at(100, 41), at(800, 0)},  // a, but for a unit
        {at(0, 100), at(800, 100)},           // b again
    };
    std::vector<MapPoint> points;
    std::vector<std::size_t> starts;
    for (int repeat = 0; repeat < 1000; ++repeat) {
        for (const auto& leg : legs) {
            if (!points.empty()) starts.push_back(points.size());
            points.insert(points.end(), leg.begin(), leg.end());
        }
    }
    MBPolylineOverlay line(points, starts, false);
    EXPECT_EQ(line.pieceCount(), 7000u);
    EXPECT_EQ(line.points(), points);
    const auto piecesOf = [](const MBPolylineOverlay::Shape& shape) {
        std::vector<std::vector<MapPoint>> out;
        if (shape.pieces.size() > 10) return out;
        for (const auto& p : shape.pieces) {
            out.emplace_back(shape.points.begin() + std::ptrdiff_t(p.begin), shape.points.begin() + std::ptrdiff_t(p.end));
        }
        return out;
    };
    // Zoom 10: every point tells apart; each leg that differs is drawn, once.
    EXPECT_EQ(piecesOf(line.shapeFor(10, 4)), (std::vector{legs[0], legs[1], legs[3], legs[4], legs[5]}));
    // Zoom 3: a's middle point is dropped, so a and the a but for a unit are drawn alike.
    EXPECT_EQ(piecesOf(line.shapeFor(3, 512)),
              (std::vector<std::vector<MapPoint>>{{at(0, 0), at(800, 0)}, legs[1], legs[3], legs[4]}));
}

// Adding markers at once stands as adding them one by one: the same order,
// the same skips (none, those already there, one listed twice), the same
// drawing and the same marker under a tap.
TEST_F(SightLayoutTest, AddingManyAtOnceStandsAsAddingEachInTurn) {
    struct Spec {
        int z, dx;
    };
    struct Case {
        const char* name;
        std::vector<Spec> before;  // added one by one first, on both maps
        std::vector<Spec> added;   // then added in one go, or one by one
        std::vector<int> repeat;   // indices of `added` listed again
        bool nulls;                // nothing listed among them
    };
    const Case cases[] = {
        {"into an empty map", {}, {{2, 0}, {1, 50}, {2, 100}, {3, 0}}, {}, false},
        {"after markers of both levels", {{2, 0}, {1, 20}}, {{1, 0}, {2, 40}, {2, 0}}, {}, false},
        {"some listed twice, and nothing", {{2, 5}}, {{2, 5}, {1, 5}, {2, 5}}, {0, 2, 1}, true},
        {"far apart, some out of sight", {}, {{2, 0}, {2, 400000}, {1, -400000}, {2, 30}}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same markers on two maps: one takes them one by one, the other at once.
        auto single = std::make_shared<MBMapView>(ui::Rect{0, 40, 320, 500});
        auto bulk = std::make_shared<MBMapView>(ui::Rect{0, 40, 320, 500});
        std::vector<std::shared_ptr<MBAnnotation>> all;
        const auto make = [&](const Spec& s) {
            auto a = std::make_shared<MBAnnotation>(s.z, MapPoint{kSightCentre.x + s.dx, kSightCentre.y},
                                                    MBIcon::kBus, ui::Point{0.5, 0.8});
            a->setTitle("车" + std::to_string(all.size()));
            all.push_back(a);
            return a;
        };
        for (auto* m : {single.get(), bulk.get()}) m->setWorldCenter(kSightCentre);
        for (const auto& s : c.before) {
            auto a = make(s);
            single->addAnnotation(a);
            bulk->addAnnotation(a);
        }
        std::vector<std::shared_ptr<MBAnnotation>> list;
        for (const auto& s : c.added) list.push_back(make(s));
        for (int i : c.repeat) list.push_back(list[std::size_t(i)]);
        if (c.nulls) list.insert(list.begin() + 1, nullptr);
        if (!c.before.empty()) list.push_back(all.front());  // already there
        for (const auto& a : list) single->addAnnotation(a);
        bulk->addAnnotations(list);

        EXPECT_EQ(bulk->annotationCount(), single->annotationCount());
        EXPECT_EQ(bulk->annotations(), single->annotations());
        EXPECT_EQ(bulk->annotationsInDrawOrder(), single->annotationsInDrawOrder());
        const auto sight = [](const MBMapView& m) {
            std::vector<std::pair<MBAnnotation*, ui::Rect>> out;
            for (const auto& l : m.markersInSight()) out.emplace_back(l.marker.get(), l.icon);
            return out;
        };
        EXPECT_EQ(sight(*bulk), sight(*single));
        // Moving one far off and back, and taking one away, keeps them alike.
        all.back()->setPosition({kSightCentre.x + 900000, kSightCentre.y});
        all.back()->setPosition({kSightCentre.x + 10, kSightCentre.y});
        single->removeAnnotation(all.front());
        bulk->removeAnnotation(all.front());
        EXPECT_EQ(bulk->annotations(), single->annotations());
        EXPECT_EQ(sight(*bulk), sight(*single));
    }
    // Nothing to add changes nothing.
    const auto before = map->annotations();
    map->addAnnotations({});
    map->addAnnotations({nullptr});
    EXPECT_EQ(map->annotations(), before);
}

// Markers with the same icon at the same place: only the top one is laid
// out, drawn and tapped, unless another shows a callout or a label of its
// own; every one stays on the map.
TEST_F(SightLayoutTest, AnIconWhollyUnderTheSameIconIsLeftOutOfSight) {
    std::vector<std::shared_ptr<MBAnnotation>> stack;
    for (int i = 0; i < 5; ++i) {
        auto a = std::make_shared<MBAnnotation>(2, kSightCentre, MBIcon::kBus, ui::Point{0.5, 0.8});
        a->setTitle("车" + std::to_string(i));
        stack.push_back(a);
    }
    // Another icon, another pivot, another z-level at the same place: each seen.
    auto station = std::make_shared<MBAnnotation>(2, kSightCentre, MBIcon::kStation, ui::Point{0.5, 0.8});
    auto offset = std::make_shared<MBAnnotation>(2, kSightCentre, MBIcon::kBus, ui::Point{0.5, 0.5});
    auto below = std::make_shared<MBAnnotation>(1, kSightCentre, MBIcon::kBus, ui::Point{0.5, 0.8});
    map->addAnnotations(stack);
    map->addAnnotations({station, offset, below});
    EXPECT_EQ(map->annotationCount(), 8u);
    EXPECT_EQ(drawOrder(), (std::vector<MBAnnotation*>{stack[4].get(), station.get(), offset.get()}));

    // One below with its callout shown, one with a label: both seen again.
    stack[1]->showCallout(true);
    stack[2]->setIconText("快", 0xFF000000u, {0, 0});
    EXPECT_EQ(drawOrder(), (std::vector<MBAnnotation*>{stack[1].get(), stack[2].get(), stack[4].get(),
                                                       station.get(), offset.get()}));
    stack[1]->showCallout(false);
    stack[2]->setIconText("", 0xFF000000u, {0, 0});

    // A tap on the icon reaches the top one; the top one gone, the next.
    const auto tapIcon = [&] {
        page->clicks.clear();
        const ui::Rect icon = map->iconFrame(*stack[0]);
        window->tap(map->convertPointToWindow({icon.x() + 2, icon.maxY() - 2}));
        return page->clicks.empty() ? nullptr : page->clicks.front().first;
    };
    map->removeAnnotation(station);
    map->removeAnnotation(offset);
    EXPECT_EQ(tapIcon(), stack[4].get());
    map->removeAnnotation(stack[4]);
    EXPECT_EQ(drawOrder(), (std::vector<MBAnnotation*>{stack[3].get()}));
    EXPECT_EQ(tapIcon(), stack[3].get());
    // Moved aside, the one under shows again.
    stack[3]->setPosition({kSightCentre.x + 200, kSightCentre.y});
    EXPECT_EQ(drawOrder(), (std::vector<MBAnnotation*>{stack[2].get(), stack[3].get()}));
}
