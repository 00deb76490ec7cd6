// Configuration sections into the windows that they name, beside a CAN interface "CAN1" with the example's database,
// whose signals the sections may name.

#include "windows.h"

#include "app/registrations.h"
#include "config/config.h"
#include "core/data_window/data_window_type.h"
#include "readers.h"
#include "sections.h"
#include "seeds.h"
#include "support/can_window_rig.h"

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
        register_window_types();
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
    require_sections_read_back(sections, 4, open_window, test_support::WindowRig::save);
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
