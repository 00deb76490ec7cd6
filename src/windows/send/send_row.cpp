#include "windows/send/send_row.h"

#include "base/key_code.h"
#include "can/can_if.h"
#include "config/config_group.h"
#include "netdb/cluster_list.h"
#include "windows/send/identifier_text.h"

namespace {

constexpr uint32_t default_key = key_code::ctrl | 'X';
constexpr int default_length = CAN_MAX_CLASSIC_LENGTH;

} // namespace

SendRow::SendRow() : ZelActionRow(std::make_unique<CanSendMessage>()), accelerator_(&global_accel(), default_key)
{
    set_length(default_length);
    connect(&accelerator_, &ZelGlobalAccelItem::activated, this, &SendRow::key_pressed);
}

const CANdbClusterList* SendRow::databases() const
{
    return job().channel() ? &job().channel()->databases() : nullptr;
}

QString SendRow::text(int column) const
{
    switch (column) {
    case channel_column: return channel_text(job().channel());
    case id_column: return identifier_;
    case dlc_column: return QString::number(message().frame().dlc);
    case data_column: return data_text();
    case rate_column: return QString::number(message().rate());
    case count_column: return QString::number(message().count_limit());
    case key_column: return key_code_to_text(key());
    default: return {};
    }
}

QString SendRow::data_text() const
{
    const QString bytes = QString::fromStdString(message().frame().data_text()).toLower();
    const int common = std::min(bytes.size(), typed_data_.size());
    const bool agrees = bytes.left(common) == typed_data_.left(common).toLower();
    return agrees ? typed_data_.left(common) + bytes.mid(common) : bytes;
}

void SendRow::set_channel(ZelCanIf* channel)
{
    ZelActionRow::set_channel(channel);
    apply(look_up(identifier_));
}

void SendRow::set_identifier(const QString& text)
{
    apply(look_up(text));
}

void SendRow::databases_reloaded()
{
    if (const SendIdentifier identifier = look_up(identifier_); identifier.message)
        apply(identifier);
}

SendIdentifier SendRow::look_up(const QString& text) const
{
    return read_identifier(text, databases(), job().channel() ? job().channel()->message_protocol() : nullptr);
}

void SendRow::apply(const SendIdentifier& identifier)
{
    identifier_ = identifier.text;
    // An error frame keeps its length here, for a later identifier; the interface sends it without data.
    message().edit_frame([&identifier](CanFrame& frame) {
        frame.id = identifier.id;
        frame.flags = identifier.flags;
        if (frame.has_flag(CANMSG_FLAG_REMOTE))
            frame.set_payload({});
    });

    CANdbMessage* named = identifier.message;
    database_key_ = named ? std::optional(named->key()) : std::nullopt;
    const bool is_free = named && (!named->default_data() || named->default_data() == &message());
    message().attach(is_free ? named : nullptr);
}

void SendRow::set_length(int length)
{
    message().edit_frame([length](CanFrame& frame) {
        std::fill(frame.data.begin() + frame.dlc, frame.data.end(), 0);
        frame.dlc = uint8_t(std::clamp(length, 0, int(CAN_MAX_FD_LENGTH)));
    });
}

void SendRow::set_data(const QString& text)
{
    typed_data_ = text;
    CanFrame typed;
    typed.parse_data_text(text.toStdString());
    message().edit_frame([&typed](CanFrame& frame) { frame.data = typed.data; });
}

void SendRow::set_signal(const CANdbSignal& signal, const CanFrame& source)
{
    CANdbRawValue raw;
    if (signal.extract(source.data.data(), source.dlc, raw) != 0)
        return;
    message().edit_frame([&](CanFrame& frame) {
        if (raw.is_real)
            signal.encode_double(frame.data.data(), frame.dlc, raw.real);
        else
            signal.encode_int(frame.data.data(), frame.dlc, raw.integer);
    });
}

void SendRow::write_configuration(PnxConfigGroup& group) const
{
    group.write_string("id", identifier_);
    group.write_int("dlc", message().frame().dlc);
    group.write_string("data", data_text());
    if (const ZelCanIf* channel = job().channel())
        group.write_string("canif", channel->name());
    group.write_int("onkey", int(key()));
    group.write_int("rate", int(message().rate()));
    group.write_int("count", int(message().count_limit()));
    ZelActionRow::write_configuration(group);
}

void SendRow::read_configuration(const PnxConfigGroup& group)
{
    set_channel(ZelCanIf::find_can_interface(group.read_string("canif")));
    set_length(group.read_int("dlc", default_length));
    set_data(group.read_string("data"));
    set_identifier(group.read_string("id", identifier_));
    set_key(uint32_t(group.read_int("onkey", default_key)));
    message().set_rate(uint32_t(std::max(group.read_int("rate"), 0)));
    message().set_count_limit(uint32_t(std::max(group.read_int("count"), 0)));
    ZelActionRow::read_configuration(group);
}
