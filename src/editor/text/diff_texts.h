#pragma once

class TvaDiffSet;
class TvaTextBuffer;

/// Turns a copy of the left text into the right one.
void apply_diff_to_right_text(const TvaDiffSet& set, TvaTextBuffer& right);

/// Pads both texts with empty lines until corresponding lines have the same number, colours the changes and sets a
/// diff anchor on each.
void build_diff_info(const TvaDiffSet& set, TvaTextBuffer& left, TvaTextBuffer& right);
