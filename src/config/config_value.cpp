#include "config/config_value.h"

#include "base/number_text.h"
#include "base/numeric.h"
#include "base/utf8.h"
#include "config/config_group.h"

PnxConfigValue::PnxConfigValue() = default;
PnxConfigValue::PnxConfigValue(const char* text) : payload_(std::string(text ? text : "")) {}
PnxConfigValue::PnxConfigValue(std::string text) : payload_(std::move(text)) {}
PnxConfigValue::PnxConfigValue(int value) : payload_(value) {}
PnxConfigValue::PnxConfigValue(bool value) : payload_(value) {}
PnxConfigValue::PnxConfigValue(double value, Digits digits) : payload_(value), digits_(digits) {}
PnxConfigValue::PnxConfigValue(std::unique_ptr<PnxConfigGroup> group)
    : payload_(group ? std::move(group) : std::make_unique<PnxConfigGroup>())
{
}
PnxConfigValue::PnxConfigValue(PnxConfigValue&&) noexcept = default;
PnxConfigValue& PnxConfigValue::operator=(PnxConfigValue&&) noexcept = default;
PnxConfigValue::~PnxConfigValue() = default;

std::string PnxConfigValue::to_bytes() const
{
    switch (kind()) {
    case Kind::text: return std::get<std::string>(payload_);
    case Kind::integer: return std::to_string(to_int());
    case Kind::boolean: return to_bool() ? "true" : "false";
    case Kind::real: return general_text(to_double());
    default: return {};
    }
}

QString PnxConfigValue::to_string() const
{
    return kind() == Kind::none || kind() == Kind::group ? QString() : from_latin1(to_bytes());
}

QString PnxConfigValue::to_string_utf8() const
{
    return kind() == Kind::text ? from_utf8(to_bytes()) : to_string();
}

int PnxConfigValue::to_int() const
{
    return kind() == Kind::text ? leading_int(to_bytes()) : saturating_cast<int>(to_double());
}

double PnxConfigValue::to_double() const
{
    switch (kind()) {
    case Kind::text: return leading_double(to_bytes());
    case Kind::integer: return std::get<int>(payload_);
    case Kind::boolean: return std::get<bool>(payload_);
    case Kind::real: return std::get<double>(payload_);
    default: return 0;
    }
}

bool PnxConfigValue::to_bool() const
{
    if (kind() == Kind::text)
        return QStringList{"true", "yes", "on", "ok"}.contains(to_string(), Qt::CaseInsensitive);
    return to_double() != 0;
}

PnxConfigGroup* PnxConfigValue::to_group() const
{
    const auto* group = std::get_if<std::unique_ptr<PnxConfigGroup>>(&payload_);
    return group ? group->get() : nullptr;
}
