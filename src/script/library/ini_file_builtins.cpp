// Every call reads the file anew; a write stores all of it again.

#include "base/number_text.h"
#include "config/config.h"
#include "script/library/builtins.h"

#include <QFileInfo>

namespace {

enum Argument { file_argument, section_argument, entry_argument, value_argument, buffer_argument, length_argument };

/// The entry that the first three arguments name.
class IniEntry {
public:
    explicit IniEntry(ScriptCall& call)
        : config_(QString::fromStdString(file_name_argument(call, file_argument))),
          section_(std::string(call.text(section_argument))), key_(std::string(call.text(entry_argument))),
          readable_(config_.read() == 0)
    {
    }

    bool has_section() const { return config_.get_group(section_) != nullptr; }
    const PnxConfigValue* value() const { return has_section() ? config_.get_group(section_)->find(key_) : nullptr; }

    bool write(PnxConfigValue value)
    {
        // Replacing a file that could not be read would lose its other entries.
        if (!readable_ && QFileInfo::exists(config_.filename()))
            return false;
        config_.get_or_add_group(section_)->write_value(key_, std::move(value));
        return config_.write() == 0;
    }

private:
    PnxConfig config_;
    PnxKey section_;
    PnxKey key_;
    bool readable_;
};

template <typename Value>
void write_entry(ScriptCall& call, Value value)
{
    call.return_int(IniEntry(call).write(PnxConfigValue(std::move(value))));
}

void read_string(ScriptCall& call)
{
    const IniEntry entry(call);
    const PnxConfigValue* value = entry.value();
    const std::string text = value ? value->to_bytes() : std::string(call.text(value_argument));
    call.bounded_copy(buffer_argument, text, call.get_int(length_argument));
    call.return_int(entry.has_section());
}

void read_int(ScriptCall& call)
{
    const IniEntry entry(call);
    const PnxConfigValue* value = entry.value();
    call.return_int(value ? value->to_int() : call.get_int(value_argument));
}

std::optional<double> number_of(const PnxConfigValue& value)
{
    if (value.kind() == PnxConfigValue::Kind::real)
        return value.to_double();
    bool is_number = false;
    const double number = value.to_string().toDouble(&is_number);
    return is_number ? std::optional(number) : std::nullopt;
}

void read_double(ScriptCall& call)
{
    const IniEntry entry(call);
    const double fallback = call.get_double(value_argument);
    if (entry.has_section() && !entry.value()) {
        // A missing entry gives the default as it would be written, with six significant digits.
        call.return_double(leading_double(general_text(fallback)));
        return;
    }
    const auto number = entry.value() ? number_of(*entry.value()) : std::nullopt;
    call.return_double(number.value_or(fallback));
}

} // namespace

ScriptNativeTable ini_file_builtins()
{
    return {
        {"iniFileWriteString", [](ScriptCall& call) { write_entry(call, std::string(call.text(value_argument))); }},
        {"iniFileWriteDouble",
         [](ScriptCall& call) { write_entry(call, general_text(call.get_double(value_argument))); }},
        {"iniFileWriteInt", [](ScriptCall& call) { write_entry(call, call.get_int(value_argument)); }},
        {"iniFileReadString", read_string},
        {"iniFileReadInt", read_int},
        {"iniFileReadDouble", read_double},
    };
}
