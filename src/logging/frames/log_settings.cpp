#include "logging/frames/log_settings.h"

#include "config/config_group.h"

void LogSettings::write_configuration(PnxConfigGroup& group) const
{
    group.write_bool("active", active);
    group.write_string_twice("filename", filename);
    group.write_int("write_mode", int(write_mode));
    group.write_int("size_mode", int(size_mode));
    group.write_int("max_messages", int(max_messages));
    group.write_int("max_bytes", int(max_bytes));
    group.write_bool("delete_empty_files", delete_empty_files);
    group.write_int("max_pretrigger_messages", int(max_pretrigger_messages));
    group.write_bool("enable_trigger", enable_trigger);
}

LogSettings LogSettings::from_configuration(const PnxConfigGroup& group)
{
    return {
        .active = group.read_bool("active"),
        .filename = group.read_string("filename"),
        .write_mode = LogWriteMode(group.read_int("write_mode")),
        .size_mode = LogSizeMode(group.read_int("size_mode")),
        .max_messages = uint32_t(group.read_int("max_messages")),
        .max_bytes = uint32_t(group.read_int("max_bytes")),
        .delete_empty_files = group.read_bool("delete_empty_files"),
        .max_pretrigger_messages = uint32_t(group.read_int("max_pretrigger_messages")),
        .enable_trigger = group.read_bool("enable_trigger"),
    };
}
