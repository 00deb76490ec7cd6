// Configuration sections into the windows that they name, beside a CAN interface "CAN1" with the example's database,
// whose signals the sections may name.

#include "windows.h"

#include "config/config.h"
#include "core/data_window/data_window_type.h"
#include "core/packets/packet_trace.h"
#include "diag/windows/diag_window.h"
#include "diag/windows/memory_window.h"
#include "readers.h"
#include "seeds.h"
#include "simrec/simrec_video.h"
#include "support/can_window_rig.h"
#include "windows/replay/can_replay.h"
#include "windows/scope/scope.h"
#include "windows/send/can_send.h"
#include "windows/statistics/bus_statistic.h"
#include "windows/trace/trace.h"
#include "windows/tune/tune.h"

#include <QCoreApplication>
#include <QPixmapCache>

namespace {

// A panel's section names its panel file, whose reader has an entry of its own.
constexpr char panel_type[] = "panel";

test_support::CanWindowRig& rig()
{
    static auto* const rig = [] {
        // Each new window's icon would stay in Qt's cache under a key of its own.
        QPixmapCache::setCacheLimit(0);
        register_statistics_window();
        register_send_window();
        register_replay_window();
        register_trace_window();
        register_scope_window();
        register_tune_window();
        register_packet_trace_window();
        register_diag_window();
        register_memory_window();
        register_simrec_video_window();
        auto* made = new test_support::CanWindowRig;
        made->add_can(source_file("examples/demo/vehicle.dbc"));
        return made;
    }();
    return *rig;
}

void let_go_of_windows()
{
    test_support::WindowRig::delete_windows();
    rig().host.clear_log();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ZelDataWindow* open_window(const QString& type, const PnxConfigGroup* section)
{
    rig();
    return type == panel_type || !DataWindowType::find(type) ? nullptr : open_data_window(type, section);
}

} // namespace

void read_windows(const PnxConfigGroup& sections)
{
    // Opening a window takes a while; a few a file keep the runs quick.
    constexpr int most_windows = 4;
    int opened = 0;
    for (const PnxConfigGroup* section = sections.first_group(); section && opened < most_windows;
         section = sections.next_group()) {
        const QString type = QString::fromUtf8(sections.current_name());
        ZelDataWindow* window = open_window(type, section);
        if (!window)
            continue;
        ++opened;
        const std::string first = test_support::WindowRig::save(*window);
        PnxConfig reread;
        reread.parse(first);
        const PnxConfigGroup* again = reread.first_group();
        require(again && QString::fromUtf8(reread.current_name()) == type, "a window saves its own section");
        ZelDataWindow* copy = open_window(type, again);
        require(copy && test_support::WindowRig::save(*copy) == first, "a window reads back what it saved");
    }
    let_go_of_windows();
}

std::vector<QByteArray> window_sections()
{
    std::vector<QByteArray> sections;
    for (const DataWindowType& type : (rig(), DataWindowType::types())) {
        if (ZelDataWindow* window = open_window(type.name, nullptr))
            sections.push_back(QByteArray::fromStdString(test_support::WindowRig::save(*window)));
    }
    let_go_of_windows();
    std::ranges::move(source_files({"examples/demo/*.zel", "tests/app/data/*.zel"}), std::back_inserter(sections));
    return sections;
}
