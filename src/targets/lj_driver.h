#pragma once

#include "targets/lj_driver_api.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QLibrary;

/// The U3 driver library with the devices that it listed when it was loaded. One serves every interface.
class LjDriver {
public:
    ~LjDriver();

    /// Loads "labjackud" once; the later calls answer the same driver. Null when the library or one of the entry
    /// points that are called is missing.
    static LjDriver* get();
    /// Lets the library go at program end.
    static void unload();

    /// The serial numbers found at load time, in the driver's order.
    const std::vector<int32_t>& serial_numbers() const { return serials_; }

    decltype(&ListAll) list_all = nullptr;
    decltype(&OpenLabJack) open = nullptr;
    decltype(&ePut) put = nullptr;
    decltype(&AddRequest) add_request = nullptr;
    decltype(&GoOne) go_one = nullptr;
    decltype(&GetFirstResult) first_result = nullptr;
    decltype(&GetNextResult) next_result = nullptr;
    decltype(&GetDriverVersion) driver_version = nullptr;

private:
    explicit LjDriver(std::unique_ptr<QLibrary> library);
    bool resolve();

    std::unique_ptr<QLibrary> library_;
    std::vector<int32_t> serials_;
};

/// The hardware names of the devices.
namespace lj_names {
constexpr auto type = "LabJack";
constexpr auto card = "U3";
/// The user name stored for the device; empty for serial 0 or none.
QString user_name_of_serial(int32_t serial);
/// The serial of the first device with that user name; 0 for none.
int32_t serial_of_user_name(const QString& user_name);
/// "U3-<serial>" for each device, with " [user name]" behind it when asked and there is one.
QStringList device_list(bool with_user_names);
} // namespace lj_names
