#pragma once

#include "interfaces/global_accel.h"
#include "windows/action_table/action_row.h"
#include "windows/send/can_send_message.h"

class CANdbClusterList;
struct SendIdentifier;

/// A row of the send window. Its setters are the rules by which a changed cell becomes the frame that is sent.
class SendRow final : public ZelActionRow {
    Q_OBJECT

public:
    enum Column { id_column = 1, dlc_column, data_column, rate_column, count_column, transmitted_column, key_column };

    /// Identifier 0 with eight zero bytes, on Ctrl+X, without a channel.
    SendRow();

    CanSendMessage& message() const { return static_cast<CanSendMessage&>(job()); }
    /// Those of the channel; null without one.
    const CANdbClusterList* databases() const;
    /// The database key of the message that the identifier names, whose signals the frame then carries.
    std::optional<uint32_t> database_key() const { return database_key_; }

    QString text(int column) const override;
    /// The row is the default one of a database message.
    bool is_marked() const override { return message().linked_message() != nullptr; }

    void set_channel(ZelCanIf* channel) override;
    void set_identifier(const QString& text);
    /// Looks a name up again. One that is missing now stays, since the file may only have failed to load.
    void databases_reloaded();
    /// Bytes that are added are zero.
    void set_length(int length);
    void set_data(const QString& text);
    /// Takes the bits of one signal from another frame.
    void set_signal(const CANdbSignal& signal, const CanFrame& source);
    uint32_t key() const { return accelerator_.key(); }
    void set_key(uint32_t code) { accelerator_.set_key(code); }

    void write_configuration(PnxConfigGroup& group) const override;
    void read_configuration(const PnxConfigGroup& group) override;

signals:
    void key_pressed();

private:
    SendIdentifier look_up(const QString& text) const;
    void apply(const SendIdentifier& identifier);
    QString data_text() const;

    QString identifier_ = "0";
    std::optional<uint32_t> database_key_;
    QString typed_data_; ///< shown in the user's letter case for as long as the frame agrees with it
    ZelGlobalAccelItem accelerator_;
};
