#include "targets/gio_if.h"

#include "config/config.h"
#include "interfaces/notification.h"

namespace {

const ZelPacketIf::Variant& gio_variant()
{
    static const ZelPacketIf::Variant variant{
        .type_name = ZelGioIf::type_key,
        .class_name = "ZelGioIf",
        .struct_name = "GioPacket",
        .trace_script_packets = false,
        .connected = ZelPacketIf::tr("Connected to %1.%2.%3.%4:%5."),
        .listen_bind_failed = ZelPacketIf::tr("bind() failed (r=%1)."),
        .listen_bind_failure_is_info = false,
        .listening = ZelPacketIf::tr("Listen on %1.%2.%3.%4:%5"),
        .bind_failed = ZelPacketIf::tr("bind() failed (r=%1)."),
        .local_address = ZelPacketIf::tr("Local address is %1.%2.%3.%4:%5."),
        .event_failed = ZelPacketIf::tr("WSAEventSelect(): r=%1."),
    };
    return variant;
}

QString param_key(int index)
{
    return QString("param%1").arg(index, 2, 10, QChar('0'));
}

} // namespace

std::unique_ptr<ZelGioIf> ZelGioIf::create(const PnxConfigGroup* group, ZelRuntimeHost* host,
                                           ZelSignalIfNotification* notification)
{
    auto gio = std::make_unique<ZelGioIf>(host, notification);
    if (group) {
        if (const PnxConfigGroup* units = group->get_group("units"))
            gio->read_units(*units);
        gio->read_configuration(*group, false);
    }
    return gio;
}

ZelGioIf::ZelGioIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelPacketIf(gio_variant(), host, notification)
{
}

bool ZelGioIf::apply(const PacketIfSettings& settings, const GioUnits& units)
{
    bool changed = apply_settings(settings, false);
    if (units != units_) {
        units_ = units;
        changed = true;
    }
    if (changed && notification())
        notification()->emit_interface_configuration_changed(name());
    return changed;
}

void ZelGioIf::read_units(const PnxConfigGroup& group)
{
    auto unit = units_.begin();
    for (const PnxConfigEntry& entry : group.entries()) {
        const PnxConfigGroup* stored = entry.value.to_group();
        if (!stored)
            continue;
        if (unit == units_.end())
            break;
        unit->type = stored->read_int("type", unit->type);
        unit->name = stored->read_string("name", unit->name);
        for (int i = 0; i < gio_parameter_count; ++i)
            unit->param[std::size_t(i)] = stored->read_int(param_key(i), unit->param[std::size_t(i)]);
        ++unit;
    }
}

int ZelGioIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_packet_configuration(config);
    group.remove_key("units");
    PnxConfigGroup* units = group.add_group("units");
    for (const GioUnit& unit : units_) {
        PnxConfigGroup* stored = units->add_group("");
        stored->write_int("type", unit.type);
        stored->write_string("name", unit.name);
        for (int i = 0; i < gio_parameter_count; ++i)
            stored->write_int(param_key(i), unit.param[std::size_t(i)]);
    }
    return 0;
}
