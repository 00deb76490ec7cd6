#pragma once

#include "core/data_window/data_window.h"

class QComboBox;
class ZelSimRecIf;
class ZelVideoView;

/// Shows the video of one SimRec interface. It chooses the interface, registers its picture with it and passes size
/// changes on; the interface's engine does the rest. An interface serves one window at a time.
class ZelSimRecVideo : public ZelDataWindow {
    Q_OBJECT

public:
    explicit ZelSimRecVideo(QWidget* parent);
    ~ZelSimRecVideo() override;

    void write_configuration(PnxConfig& config) override;
    void read_configuration(const PnxConfigGroup& group) override;

    void state_changed() override;
    void update_signals() override {}
    void add_interface(const QString& interface_name) override;
    void remove_interface(const QString& interface_name) override;
    void interface_configuration_changed(const QString& interface_name) override;

    /// Null detaches the window.
    void set_simrec_if(ZelSimRecIf* interface);
    ZelSimRecIf* simrec_if() const { return interface_; }
    ZelVideoView& get_video_widget() const { return *video_; }
    void update_source_list();
    void combo_selection_changed(int index);
    void show_context_menu(const QPoint& position);

protected:
    /// It shows no signals, so it may close during a measurement too; a recording goes on without it.
    bool accept_close() override { return true; }
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    /// The SimRec interface of a combo entry; null for the empty one.
    ZelSimRecIf* interface_at(int index) const;

    QComboBox* source_;
    ZelVideoView* video_;
    /// The unique names of the combo entries after the empty one.
    QStringList source_names_;
    ZelSimRecIf* interface_ = nullptr;
};

/// Adds the window type "SimRecVideo".
void register_simrec_video_window();
