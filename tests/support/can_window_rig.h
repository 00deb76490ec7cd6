#pragma once

#include "support/can_rig.h"
#include "support/window_rig.h"

namespace test_support {

/// A `WindowRig` whose interfaces are CAN or LIN ones on the virtual cards.
class CanWindowRig : public WindowRig {
public:
    CanWindowRig()
    {
        register_network_database_formats();
        register_message_protocols();
        register_can_providers();
        ZelCanIf::global_init();
    }

    /// Takes the next free channel, so that the first two interfaces share a bus. `database` is the text of a DBC file.
    ZelCanIf& add_can(const QByteArray& database = {}, ZelCanIf::Kind kind = ZelCanIf::Kind::can)
    {
        auto& interface = add_interface<ZelCanIf>(kind, nullptr, &host, &host.notification);
        interface.resolve_channel();
        QStringList files;
        if (!database.isEmpty())
            files << folder.write(interface.name() + "/net.dbc", database);
        interface.apply_configuration(true, CanSettings(interface.settings()), files, {});
        return interface;
    }

    TempDir folder;
};

} // namespace test_support
