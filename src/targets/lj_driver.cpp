#include "targets/lj_driver.h"

#include "interfaces/hw_user_names.h"
#include "targets/device_library.h"
#include "targets/targets_log.h"

#include <array>
#include <optional>

namespace {

std::optional<std::unique_ptr<LjDriver>>& instance()
{
    static std::optional<std::unique_ptr<LjDriver>> driver;
    return driver;
}

template <class Function>
bool resolve_entry(QLibrary& library, const char* name, Function& target)
{
    target = reinterpret_cast<Function>(library.resolve(name));
    if (!target)
        qCDebug(targets_log, "LabJack: the driver lacks %s", name);
    return target != nullptr;
}

} // namespace

LjDriver::LjDriver(std::unique_ptr<QLibrary> library) : library_(std::move(library)) {}

LjDriver::~LjDriver() = default;

bool LjDriver::resolve()
{
    QLibrary& l = *library_;
    return resolve_entry(l, "ListAll", list_all) & resolve_entry(l, "OpenLabJack", open) &
           resolve_entry(l, "ePut", put) & resolve_entry(l, "AddRequest", add_request) &
           resolve_entry(l, "GoOne", go_one) & resolve_entry(l, "GetFirstResult", first_result) &
           resolve_entry(l, "GetNextResult", next_result) & resolve_entry(l, "GetDriverVersion", driver_version);
}

LjDriver* LjDriver::get()
{
    auto& driver = instance();
    if (driver)
        return driver->get();
    driver.emplace();
    auto library = load_device_library("labjackud");
    if (!library) {
        qCDebug(targets_log, "LabJack: Failed to load DLL");
        return nullptr;
    }
    std::unique_ptr<LjDriver> loaded(new LjDriver(std::move(library)));
    if (!loaded->resolve())
        return nullptr;
    int32_t count = 0;
    std::array<int32_t, LJ_LIST_MAX> serials{};
    std::array<int32_t, LJ_LIST_MAX> ids{};
    std::array<double, LJ_LIST_MAX> addresses{};
    const int32_t result = loaded->list_all(LJ_dtU3, LJ_ctUSB, &count, serials.data(), ids.data(), addresses.data());
    qCDebug(targets_log, "p_ListAll() -> %d, %d", count, result);
    if (result == 0) {
        for (int32_t index = 0; index < std::clamp(count, 0, int32_t(LJ_LIST_MAX)); ++index) {
            qCDebug(targets_log, "UDEV #%d: sn=%d, id=%d, addr=%lf", index, serials[index], ids[index],
                    addresses[index]);
            loaded->serials_.push_back(serials[index]);
        }
    }
    *driver = std::move(loaded);
    return driver->get();
}

void LjDriver::unload()
{
    instance().reset();
}

QString lj_names::user_name_of_serial(int32_t serial)
{
    if (serial == 0)
        return {};
    return HwUserNames::user_name(type, card, HwUserNames::serial_text(uint32_t(serial)), 1);
}

int32_t lj_names::serial_of_user_name(const QString& user_name)
{
    bool ok = false;
    const uint serial = HwUserNames::list_keys(type, card, user_name).toUInt(&ok);
    return ok ? int32_t(serial) : 0;
}

QStringList lj_names::device_list(bool with_user_names)
{
    QStringList devices;
    const LjDriver* driver = LjDriver::get();
    if (!driver)
        return devices;
    for (const int32_t serial : driver->serial_numbers()) {
        QString entry = QString("U3-%1").arg(serial);
        if (const QString name = user_name_of_serial(serial); with_user_names && !name.isEmpty())
            entry += " [" + name + "]";
        devices.append(entry);
    }
    return devices;
}
