// The trace window's group in a measurement configuration.

#include "can/can_if.h"
#include "config/config_group.h"
#include "windows/signal_table/signal_table_dock.h"
#include "windows/trace/message_view.h"
#include "windows/trace/trace.h"
#include "windows/trace/trace_header.h"
#include "windows/trace/trace_logging.h"

#include <QToolButton>

void ZelTrace::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_base_configuration(config);
    const TraceFormat& format = view_->format();
    group.write_string("sif", view_->interface() ? view_->interface()->name() : "NONE");
    view_->header().write_configuration(group);
    group.write_bool("mode_scroll_mode", view_->rows().is_scroll_mode());
    group.write_bool("mode_delta_t", format.delta_time);
    group.write_bool("mode_timing_analysis", timing_analysis_);
    group.write_bool("mode_candb_mode", format.candb_mode);
    group.write_bool("fmt_id_hex", format.id_hex);
    group.write_bool("fmt_data_hex", format.data_hex);
    group.write_int("time_format", int(format.time_format));
    view_->std_ids().write_configuration(*group.add_group("filter_std"));
    view_->ext_ids().write_configuration(*group.add_group("filter_ext"));
    logging_->write_configuration(group);
    signal_dock_->write_configuration(group);
}

void ZelTrace::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
    view_->set_interface(ZelCanIf::find_can_interface(group.read_string("sif", "CAN1")));
    view_->header().read_configuration(group);

    mode_button_->setChecked(group.read_bool("mode_scroll_mode"));
    delta_button_->setChecked(group.read_bool("mode_delta_t"));
    candb_button_->setChecked(group.read_bool("mode_candb_mode"));
    timing_analysis_ = group.read_bool("mode_timing_analysis", timing_analysis_);
    TraceFormat format = view_->format();
    format.id_hex = group.read_bool("fmt_id_hex", format.id_hex);
    format.data_hex = group.read_bool("fmt_data_hex", format.data_hex);
    format.time_format = TraceTimeFormat(group.read_int("time_format", int(format.time_format)));
    view_->set_format(format);

    if (const PnxConfigGroup* list = group.get_group("filter_std"))
        view_->std_ids().read_configuration(*list);
    if (const PnxConfigGroup* list = group.get_group("filter_ext"))
        view_->ext_ids().read_configuration(*list);
    logging_->read_configuration(group);

    signal_dock_->read_configuration(group);
    update_can_source_list();
}
