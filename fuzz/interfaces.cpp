/*
 * Builds interfaces from configuration sections against one shared fake host, and produces the
 * configurations that such reading starts from. Both directions go through the same registry of
 * types and the same factory helper, so a type registered here is both read and given a seed. The
 * registry and the host are made on first use and kept until the process ends, so state in them
 * carries over from one input to the next.
 */
#include "interfaces.h"

#include "can/registration.h"
#include "config/config.h"
#include "diag/diag_if.h"
#include "flexray/fr_if.h"
#include "interfaces/serial/serial_if.h"
#include "interfaces/signal_if_type.h"
#include "interfaces/system/system_if.h"
#include "netdb/file_format.h"
#include "plugins/dll_if.h"
#include "readers.h"
#include "sections.h"
#include "seeds.h"
#include "simrec/simrec_if.h"
#include "support/fake_host.h"
#include "targets/target_types.h"

namespace {

/// Every type that a configuration may hold.
const ZelSignalIfRegistry& interface_types()
{
    // Built once and never deleted, so no destructor runs at exit and references to it stay valid.
    static const ZelSignalIfRegistry* const registry = [] {
        register_network_database_formats();
        register_can_providers();
        auto* types = new ZelSignalIfRegistry;
        register_serial_interface_types(*types);
        register_can_interface_types(*types);
        types->append(ZelSystemIf::type());
        register_target_interface_types(*types);
        types->append(ZelFrIf::type());
        register_simrec_interface_type(*types);
        types->append(ZelDllIf::type());
        types->append(ZelDiagIf::type());
        // Follows the last append, so that no type is added after the initialisation.
        types->call_global_init();
        return types;
    }();
    return *registry;
}

test_support::FakeHost& host()
{
    static auto* const host = new test_support::FakeHost;
    return *host;
}

std::unique_ptr<ZelSignalIf> make_interface(const QString& type, const PnxConfigGroup* section)
{
    return ZelSignalIf::create(type, section, &host(), &host().notification, interface_types());
}

// Starts from an empty configuration, so the text holds what this one interface writes and nothing
// from earlier ones.
std::string saved(ZelSignalIf& interface)
{
    PnxConfig config;
    interface.write_configuration(config);
    return config.to_text();
}

} // namespace

void read_interfaces(const PnxConfigGroup& sections)
{
    require_sections_read_back(
        sections, 4,
        [](const QString& type, const PnxConfigGroup* section) -> std::unique_ptr<ZelSignalIf> {
            // A plug-in's section names a library, which it loads and runs at once.
            if (type == "DLL" && !section->read_string("dllname").isEmpty())
                return nullptr;
            // A DLL section with an empty dllname still gets here.
            return make_interface(type, section);
        },
        saved);
    // The host outlives this call, so its log is emptied before the next input.
    host().clear_log();
}

std::vector<QByteArray> interface_sections()
{
    std::vector<QByteArray> sections;
    PnxConfig every;
    for (const ZelSignalIfType& type : interface_types().types()) {
        PnxConfig one;
        const std::unique_ptr<ZelSignalIf> interface = make_interface(type.name, nullptr);
        interface->write_configuration(one);
        // Written a second time into the shared configuration, which gathers one section after
        // another while the other holds a single type.
        interface->write_configuration(every);
        sections.push_back(QByteArray::fromStdString(one.to_text()));
    }
    sections.push_back(QByteArray::fromStdString(every.to_text()));
    std::ranges::move(source_files({"tests/app/data/*.zel"}), std::back_inserter(sections));
    host().clear_log();
    return sections;
}
