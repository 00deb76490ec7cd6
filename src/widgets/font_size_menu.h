#pragma once

#include <functional>

class QMenu;

/// Adds the submenu "Font Size" of the list windows, with the present size checked. `choose` gets another size.
void add_font_size_menu(QMenu& menu, int present_points, const std::function<void(int points)>& choose);
