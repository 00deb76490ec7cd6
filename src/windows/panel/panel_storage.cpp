// The panel's file commands and its properties dialog.

#include "windows/panel/panel.h"

bool ZelPanel::save_panel_to_file()
{
    return false;
}

bool ZelPanel::read_panel_from_file()
{
    return false;
}

void ZelPanel::show_property_dialog_for_selected_item() {}
