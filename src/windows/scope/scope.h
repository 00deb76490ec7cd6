#pragma once

#include "core/data_window/data_window.h"
#include "widgets/graph/graph_modes.h"
#include "windows/scope/scope_entry.h"

#include <map>

class ZelGraphWindow;

/// Plots signals over time. Each entry that has a signal has one curve; deleting either deletes the other.
class ZelScope : public ZelDataWindow {
    Q_OBJECT

public:
    explicit ZelScope(QWidget* parent = nullptr);

    ZelSignalDisplayList* signal_display_list() override { return &signal_list_; }
    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;

    void startup() override;
    void stop() override;
    void state_changed() override;
    void update_signals() override;
    void keep_room() override;

    /// Milliseconds for each division of the time axis.
    int xscale() const { return xscale_ms_; }
    void set_xscale(int milliseconds);

private:
    void create_tool_bar();
    void create_undo_buttons();
    template <class Choose>
    QToolButton* add_choice_button(const char* icon, const char* tip, Choose choose);

    void signal_list_changed();
    void add_curve(ZelScopeEntry& entry);
    void remove_curve(ZelSignalDisplayEntry* entry);
    void settings_changed();
    void update_xscale();
    void read_signal(const PnxConfigGroup& group);

    ZelScopeSignalList signal_list_;
    ZelGraphWindow* const graph_;
    std::map<QGraphDrawMode, QToolButton*> draw_mode_buttons_;
    std::map<QGraphSignalMode, QToolButton*> signal_mode_buttons_;
    QToolButton* grid_button_ = nullptr;
    int xscale_ms_ = 1000;
};

/// Adds the window type "Scope".
void register_scope_window();
