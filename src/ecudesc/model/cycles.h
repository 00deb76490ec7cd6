#pragma once

#include <span>

class PhLayer;

/// Clears the references that close a circle, such as that of a data type to itself, so that counting can free the
/// layers' elements. All other references stay: an element that is held elsewhere outlives its layer whole.
void ph_break_cycles(std::span<PhLayer* const> layers);
