/*
 * Computes a frame for each window of a workspace from its type name alone. Types are sorted into
 * weighted boxes, three in the left column and two in the right. Each column shares its height
 * among the boxes in use, and each box then stacks or cascades its windows. The frames are written
 * through pointers into the result, which keeps the order of the names given.
 */
#include "core/main_window/standard_layout.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

constexpr int minimum_width = 200;
constexpr int minimum_height_per_weight = 75;
constexpr int largest_minimum_height = 180;
constexpr int cascade_offset = 25;

/// A part of one column, shared by the windows of some types.
struct ZelLayoutBox {
    QStringList type_names;
    int weight;
    // Point into the result of `standard_layout_frames`, which owns the frames.
    std::vector<QRect*> frames{};
};

void fill_box(const ZelLayoutBox& box, const QRect& area)
{
    // Must not be zero, as it divides the height; `fill_column` skips empty boxes.
    const int count = int(box.frames.size());
    const int minimum_height = std::min(minimum_height_per_weight * box.weight, largest_minimum_height);
    // A box of weight 2 asks for 150 per window. At a height of 400, two windows get 200 each and
    // are stacked. Three would get 133, so they cascade: each is 350 high and 25 further right and
    // down than the one before.
    const bool stacked = area.height() / count > minimum_height;

    const int shrink = cascade_offset * (count - 1);
    const QSize size = stacked ? QSize(area.width(), area.height() / count) : area.size() - QSize(shrink, shrink);
    const QPoint step = stacked ? QPoint(0, size.height()) : QPoint(cascade_offset, cascade_offset);

    // The minimum size wins over the area, so in a small workspace frames can reach beyond their
    // box.
    QRect frame(area.topLeft(), size.expandedTo({minimum_width, minimum_height}));
    for (QRect* target : box.frames) {
        *target = frame;
        frame.translate(step);
    }
}

void fill_column(std::span<const ZelLayoutBox> boxes, const QRect& column)
{
    int weight_sum = 0;
    // Empty boxes do not count, so the others share their height. If all are empty the sum is 0,
    // but the loop below then skips every box before it divides.
    for (const ZelLayoutBox& box : boxes)
        weight_sum += box.frames.empty() ? 0 : box.weight;

    int top = 0;
    for (const ZelLayoutBox& box : boxes) {
        if (box.frames.empty())
            continue;
        // Three boxes of weight 2 in a height of 800 have a unit of 133, so the first two get 266
        // each. The third would leave 2 over and gets 268.
        int height = box.weight * (column.height() / weight_sum);
        // The lowest box takes what the division left over.
        if (column.height() - top - height < weight_sum)
            height = column.height() - top;
        fill_box(box, {column.left(), top, column.width(), height});
        top += height;
    }
}

} // namespace

std::vector<QRect> standard_layout_frames(const QStringList& type_names, QSize workspace)
{
    constexpr size_t left_box_count = 3;
    // The last box takes every type that no other one names.
    std::array boxes{
        ZelLayoutBox{{"CanSend"}, 2},
        ZelLayoutBox{{"Scope", "Graphic"}, 2},
        ZelLayoutBox{{"Tune", "Signal"}, 2},
        ZelLayoutBox{{"Statistics"}, 1},
        ZelLayoutBox{{}, 4},
    };

    // Sized once and not grown afterwards, since the boxes keep pointers to its elements.
    std::vector<QRect> frames(size_t(type_names.size()));
    for (int i = 0; i < type_names.size(); ++i) {
        const auto takes_type = [&](const ZelLayoutBox& box) { return box.type_names.contains(type_names[i]); };
        // The search stops before the last box, and finding nothing yields exactly that box, so
        // every name gets a place.
        std::find_if(boxes.begin(), boxes.end() - 1, takes_type)->frames.push_back(&frames[size_t(i)]);
    }

    const int half = workspace.width() / 2;
    fill_column(std::span(boxes).first(left_box_count), {0, 0, half, workspace.height()});
    fill_column(std::span(boxes).subspan(left_box_count), {half, 0, half, workspace.height()});
    return frames;
}
