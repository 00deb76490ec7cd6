#pragma once

class QPoint;
class ZelPanel;

/// Shows the menu of a panel's canvas and carries out the user's choice. New items go where the menu was opened.
void run_panel_context_menu(ZelPanel& panel, const QPoint& screen_position);
