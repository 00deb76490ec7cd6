#pragma once

class QComboBox;
class QMenu;
class QPoint;
class ZelDataWindow;

/// The context menu that the diagnostics and memory windows share: properties, workspace, the interface of the combo
/// and pause. Answers the combo index chosen, or -1.
int run_interface_window_menu(ZelDataWindow& window, const QComboBox& interfaces, const QPoint& position);
