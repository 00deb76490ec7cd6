#pragma once

#include "core/data_window/data_window.h"
#include "diag/windows/interface_choice.h"

class MemoryImage;
class QComboBox;
class QHexEdit;
class ZelSignalIf;

/// Shows one page of an interface's memory image in a hex view. Edits change the page only, never the ECU.
class ZelMemoryWindow : public ZelDataWindow {
    Q_OBJECT

public:
    explicit ZelMemoryWindow(QWidget* parent);

    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;

    void state_changed() override;
    /// The hex view repaints when Qt asks it to.
    void update_signals() override {}

    void add_interface(const QString& interface_name) override;
    void remove_interface(const QString& interface_name) override;
    void interface_configuration_changed(const QString& interface_name) override;

    /// Null shows nothing.
    void set_sif(ZelSignalIf* interface);
    ZelSignalIf* sif() const { return sif_; }
    void select_page(const QString& name);
    void update_memory_pages();
    /// `leaving` is an interface that is about to go and is left out.
    void update_source_list(const QString& leaving = {});
    void combo_selection_changed(int index);

    QComboBox& interface_combo() const { return *interface_combo_; }
    QComboBox& page_combo() const { return *page_combo_; }
    QHexEdit& hex_view() const { return *hex_view_; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    MemoryImage* image() const;

    QComboBox* interface_combo_;
    QComboBox* page_combo_;
    QHexEdit* hex_view_;
    InterfaceChoice choice_;
    ZelSignalIf* sif_ = nullptr;
};

/// Adds the window type "MemoryWindow".
void register_memory_window();
