// The scope's group in a configuration file.

#include "windows/scope/scope.h"

#include "base/number_text.h"
#include "config/config_group.h"
#include "widgets/graph/graph_signal.h"
#include "windows/scope/scope_graph.h"

namespace {

constexpr int default_font_size = 8;
constexpr int largest_font_size = 72;
constexpr int limit_digits = 10;

QString limit_text(double limit)
{
    return QString::fromStdString(general_text(limit, limit_digits));
}

void write_signal(PnxConfigGroup& group, const ZelScopeEntry& entry, const QGraphSignal& curve)
{
    group.write_string("sif", entry.interface_name());
    group.write_string("name", entry.signal_name());
    group.write_bool("active", curve.is_visible());
    group.write_int("dmode", int(curve.draw_mode()));
    group.write_string("color", curve.color().name());
    group.write_bool("limits", curve.has_user_limits());
    group.write_string("ymin", limit_text(curve.user_lower()));
    group.write_string("ymax", limit_text(curve.user_upper()));
}

void read_limits(const PnxConfigGroup& group, QGraphWindow& graph, QGraphSignal& curve)
{
    const auto lower = parse_number<double>(group.read_string("ymin", "-10").trimmed().toStdString());
    const auto upper = parse_number<double>(group.read_string("ymax", "10").trimmed().toStdString());
    if (!lower || !upper || !std::isfinite(*upper - *lower) || *upper <= *lower)
        return;
    curve.set_user_range(*upper, *lower);
    curve.set_user_limits(true);
    graph.set_signal_range(&curve, *upper, *lower);
    graph.update_common_range();
}

} // namespace

void ZelScope::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_base_configuration(config);
    group.write_int("xscale", xscale_ms_);
    group.write_bool("grid_mode", graph_->grid());
    group.write_int("signal_mode", int(graph_->signal_mode()));
    group.write_int("font_size", graph_->font_size());

    PnxConfigGroup& list = *group.add_group("signals");
    for (const ZelScopeEntry* entry : signal_list_.entries()) {
        if (const QGraphSignal* curve = entry->graph_signal())
            write_signal(*list.add_group(""), *entry, *curve);
    }
}

void ZelScope::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
    for (const PnxConfigGroup* signal_group : group.groups_in("signals"))
        read_signal(*signal_group);
    graph_->set_grid(group.read_bool("grid_mode", true));
    set_xscale(group.read_int("xscale", xscale_ms_));
    graph_->set_signal_mode(QGraphSignalMode(group.read_int("signal_mode")));
    graph_->set_font_size(std::min(group.read_int("font_size", default_font_size), largest_font_size));
}

void ZelScope::read_signal(const PnxConfigGroup& group)
{
    const auto* entry =
        static_cast<ZelScopeEntry*>(insert_stored_signal(group.read_string("sif"), group.read_string("name")));
    QGraphSignal* curve = entry ? entry->graph_signal() : nullptr;
    if (!curve)
        return;

    curve->set_draw_mode(QGraphDrawMode(group.read_int("dmode")));
    graph_->set_signal_active(curve, group.read_bool("active", true));
    if (const QColor color(group.read_string("color")); color.isValid())
        graph_->set_signal_color(curve, color);
    if (group.read_int("limits") != 0)
        read_limits(group, *graph_, *curve);
}
