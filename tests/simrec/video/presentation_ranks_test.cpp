#include "simrec/video/presentation_ranks.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Picture = ZelH264PictureOrder::Picture;

/// A picture in decoding order: its order count, and whether it restarts the order; no order for one not read.
struct Unit {
    std::optional<int64_t> order;
    bool restarts = false;
    bool decoding_order = false; ///< the sequence's orders follow the decoding order
};

constexpr int64_t none = -1;

/// The ranks given back, in decoding order, with `none` for a picture without one.
std::vector<int64_t> ranks(const std::vector<Unit>& units, std::size_t window, bool end_lost = false)
{
    ZelPresentationRanks<int> ranked(window);
    std::vector<int64_t> given;
    std::vector<int> items;
    const auto take = [&](const ZelPresentationRanks<int>::Ranked& picture) {
        items.push_back(picture.item);
        given.push_back(picture.rank.value_or(none));
    };
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::optional<Picture> picture;
        if (units[i].order)
            picture = Picture{.idr = units[i].restarts,
                              .restarts = units[i].restarts,
                              .decoding_order = units[i].decoding_order,
                              .order = *units[i].order};
        ranked.add(int(i), picture, take);
    }
    ranked.finish(end_lost, take);
    // Every unit comes back once, in the order it went in.
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i], int(i));
    EXPECT_EQ(items.size(), units.size());
    return given;
}

Unit restart(int64_t order = 0)
{
    return {order, true};
}

TEST(PresentationRanks, RanksEachPictureAmongThoseOfItsGroupByOrder)
{
    struct Case {
        const char* name;
        std::vector<Unit> units;
        std::size_t window;
        std::vector<int64_t> expected;
    };
    // A pyramid of B-frames as libx264 writes it: I0 P4 B2 b1 b3, two orders to a frame.
    const std::vector<Unit> pyramid = {restart(), {8}, {4}, {2}, {6}, {16}, {12}, {10}, {14}, restart(), {4}, {2}, {6}};
    const std::vector<Case> cases = {
        {"pyramid", pyramid, 16, {0, 4, 2, 1, 3, 8, 6, 5, 7, 0, 2, 1, 3}},
        // The window only just covers the reordering: pictures given back long before still count.
        {"narrow window", pyramid, 3, {0, 4, 2, 1, 3, 8, 6, 5, 7, 0, 2, 1, 3}},
        // A long group, longer than the orders kept of it.
        {"long group",
         {restart(), {4}, {2}, {8}, {6}, {12}, {10}, {16}, {14}, {20}, {18}},
         2,
         {0, 2, 1, 4, 3, 6, 5, 8, 7, 10, 9}},
        // Before the first restart nothing is placed; a picture not read is not placed and takes no place.
        {"unknown", {{4}, {2}, restart(), {4}, {}, {2}, {6}}, 16, {none, none, 0, 2, none, 1, 3}},
        // A picture not read of a group whose orders run in even steps, learnt from the group before: those after
        // it keep their ranks.
        {"unknown in an even group",
         {restart(), {8}, {4}, {2}, {6}, restart(), {8}, {4}, {}, {6}, {16}, {12}, {10}, {14}},
         16,
         {0, 4, 2, 1, 3, 0, 4, 2, none, 3, 8, 6, 5, 7}},
        // Orders that do not start at 0 and step by one.
        {"offset orders", {restart(10), {13}, {11}, {12}, {14}}, 16, {0, 3, 1, 2, 4}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ranks(test.units, test.window), test.expected);
    }
}

// Near a picture not read, whose order may lie above or below, the others are ranked only where the stream tells
// which: by the even steps of the group, by its sequence's orders following the decoding order, or by lying a window
// apart. Otherwise they are left out rather than ranked one off.
TEST(PresentationRanks, RanksThePicturesNearOneNotReadOnlyWhereTheStreamTellsHow)
{
    const auto in_decoding_order = [](std::vector<Unit> units) {
        for (Unit& unit : units)
            unit.decoding_order = true;
        return units;
    };
    struct Case {
        const char* name;
        std::vector<Unit> units;
        std::size_t window;
        std::vector<int64_t> expected;
    };
    const std::vector<Case> cases = {
        // Below 12, two orders are missing and only one picture is not read: 12 is not sure of its rank.
        {"a gap in the orders", {restart(), {4}, {2}, {}, {12}, {8}}, 16, {0, 2, 1, none, none, 4}},
        // A group before ran unevenly, so that the steps of this one tell nothing.
        {"a group before uneven",
         {restart(), {4}, {2}, {8}, {6}, {12}, restart(), {8}, {4}, {}, {6}},
         16,
         {0, 2, 1, 4, 3, 5, 0, none, none, none, none}},
        // The same group after an even one keeps every rank.
        {"a group before even",
         {restart(), {4}, {2}, {8}, {6}, {10}, restart(), {8}, {4}, {}, {6}},
         16,
         {0, 2, 1, 4, 3, 5, 0, 4, 2, none, 3}},
        // Shown as decoded: the rank is the count of the pictures decoded before, whatever the steps.
        {"in decoding order", in_decoding_order({restart(), {1}, {}, {4}, {5}, {8}}), 16, {0, 1, none, 3, 4, 5}},
        // The picture not read lies a window or more before 6, 12 and 14, which are sure that it is shown before
        // them, though their steps are uneven.
        {"a window apart", {restart(), {2}, {}, {4}, {6}, {12}, {14}}, 2, {0, 1, none, 2, 4, 5, 6}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ranks(test.units, test.window), test.expected);
    }
}

// Where the end is lost, a picture held at the end keeps its rank only where no order is missing below it.
TEST(PresentationRanks, AtALostEndPlacesOnlyPicturesWithNoneMissingBelow)
{
    // The second group is cut after b5, before b7 (order 14): P8 (16) would be shown after it.
    const std::vector<Unit> cut = {restart(), {8}, {4}, {2}, {6}, restart(), {8}, {4}, {2}, {6}, {16}, {12}, {10}};
    EXPECT_EQ(ranks(cut, 16, true), (std::vector<int64_t>{0, 4, 2, 1, 3, 0, 4, 2, 1, 3, none, 6, 5}));
    // Whole, the same pictures are all placed.
    EXPECT_EQ(ranks(cut, 16, false), (std::vector<int64_t>{0, 4, 2, 1, 3, 0, 4, 2, 1, 3, 7, 6, 5}));
    // A group longer than the window: the orders given back long before still count as known.
    const std::vector<Unit> long_group = {restart(), {8},  {4},  {2},  {6},  {16}, {12},
                                          {10},      {14}, {24}, {20}, {18}, {22}};
    EXPECT_EQ(ranks(long_group, 3, true), (std::vector<int64_t>{0, 4, 2, 1, 3, 8, 6, 5, 7, 12, 10, 9, 11}));
    // The same group cut after B10 (order 20): b9 and b11 are missing below P12.
    EXPECT_EQ(ranks({long_group.begin(), long_group.end() - 2}, 3, true),
              (std::vector<int64_t>{0, 4, 2, 1, 3, 8, 6, 5, 7, none, none}));
    // Two orders alone do not tell the step: the one after the IDR picture could have had one before it.
    EXPECT_EQ(ranks({restart(), {4}}, 16, true), (std::vector<int64_t>{0, none}));
    EXPECT_EQ(ranks({restart(), {4}, {2}}, 16, true), (std::vector<int64_t>{0, 2, 1}));
}

} // namespace

namespace {

// After a seek to a key frame of an open group, the group is counted from that picture; the B-frames after it that
// are shown before it belong to the group before.
TEST(PresentationRanks, AfterALandingRanksFromTheKeyFrameLeavingOutThoseShownBeforeIt)
{
    ZelPresentationRanks<int> ranked(16);
    ranked.add(0, Picture{.order = 4}, [](auto) {});
    ranked.clear();
    ranked.land_on_next();
    struct Given {
        std::optional<int64_t> rank;
        std::optional<int64_t> leading;
        bool leads = false;
        bool operator==(const Given&) const = default;
    };
    std::vector<Given> given;
    const auto take = [&](const auto& picture) { given.push_back({picture.rank, picture.leading, picture.leads}); };
    // An unknown picture first, then I20 b16 b18 P26 b22 b24, and an IDR picture that begins the next group.
    ranked.add(1, std::nullopt, take);
    for (const int64_t order : {20, 16, 18, 26, 22, 24})
        ranked.add(2, Picture{.order = order}, take);
    ranked.add(3, Picture{.idr = true, .restarts = true, .order = 0}, take);
    ranked.finish(false, take);
    const std::vector<Given> expected = {{std::nullopt, std::nullopt, false},
                                         {0, 2, false},
                                         {std::nullopt, std::nullopt, true},
                                         {std::nullopt, std::nullopt, true},
                                         {3, std::nullopt, false},
                                         {1, std::nullopt, false},
                                         {2, std::nullopt, false},
                                         {0, std::nullopt, false}};
    EXPECT_EQ(given, expected);
}

} // namespace
