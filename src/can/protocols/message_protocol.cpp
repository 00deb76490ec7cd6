#include "can/protocols/message_protocol.h"

#include "can/protocols/arinc825_protocol.h"
#include "can/protocols/j1939_protocol.h"

namespace {

struct Registration {
    QString name;
    ScriptMessageProtocol::Factory factory;
};

std::vector<Registration>& registrations()
{
    static std::vector<Registration> all;
    return all;
}

} // namespace

ScriptMessageProtocol::Column ScriptMessageProtocol::column(int index) const
{
    return index >= 0 && index < column_count() ? columns()[std::size_t(index)] : Column{};
}

std::string ScriptMessageProtocol::format_column(const CanFrame& frame, int index) const
{
    const auto format = column(index).format;
    if (!format || !frame.is_extended() || frame.has_flag(CANMSG_FLAG_ERROR))
        return {};
    return format(frame.id & CAN_MAX_EXT_ID);
}

void ScriptMessageProtocol::register_protocol(const QString& name, Factory factory)
{
    if (!names().contains(name))
        registrations().push_back({name, factory});
}

std::unique_ptr<ScriptMessageProtocol> ScriptMessageProtocol::create(const QString& name)
{
    const auto found = std::ranges::find(registrations(), name, &Registration::name);
    if (found == registrations().end())
        return nullptr;
    auto protocol = found->factory();
    protocol->name_ = name;
    return protocol;
}

QStringList ScriptMessageProtocol::names()
{
    QStringList all;
    for (const Registration& registration : registrations())
        all.append(registration.name);
    return all;
}

void register_message_protocols()
{
    ScriptMessageProtocol::register_protocol("J1939", J1939Protocol::create);
    ScriptMessageProtocol::register_protocol("ISO11783", Iso11783Protocol::create);
    ScriptMessageProtocol::register_protocol("ARINC825", Arinc825Protocol::create);
}
