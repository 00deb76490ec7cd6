#pragma once

#include "interfaces/triggers/relation.h"

#include <QCoreApplication>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class PnxConfigGroup;

/// The parameters of one kind of trigger condition.
class ZelTriggerCondData {
    Q_DECLARE_TR_FUNCTIONS(ZelTriggerCondData)

public:
    virtual ~ZelTriggerCondData() = default;

    /// The kind's number in configuration files.
    virtual int type() const = 0;
    virtual std::unique_ptr<ZelTriggerCondData> clone() const = 0;
    /// One line for the list of conditions.
    virtual QString description() const = 0;
    virtual void write_configuration(PnxConfigGroup& group) const = 0;
    virtual void read_configuration(const PnxConfigGroup& group) = 0;
};

/// Gives a kind its number and its copy.
template <class Data, int number>
struct ZelTriggerCondKind : ZelTriggerCondData {
    static constexpr int type_number = number;

    int type() const override { return number; }
    std::unique_ptr<ZelTriggerCondData> clone() const override
    {
        return std::make_unique<Data>(static_cast<const Data&>(*this));
    }
};

/// Fires when a key is pressed.
struct ZelTriggerCondKeyData final : ZelTriggerCondKind<ZelTriggerCondKeyData, 1> {
    uint32_t key = 0; ///< see base/key_code.h

    QString description() const override;
    void write_configuration(PnxConfigGroup& group) const override;
    void read_configuration(const PnxConfigGroup& group) override;
};

/// Fires on a frame whose identifier lies in a range and whose first bytes pass the enabled tests.
struct ZelTriggerCondCanData final : ZelTriggerCondKind<ZelTriggerCondCanData, 2> {
    struct ByteTest {
        bool enabled = false;
        uint8_t value = 0;
        uint8_t mask = 0; ///< stored only
        Relation relation = Relation::equal;
    };
    using ByteTests = std::array<ByteTest, 8>;

    QString can_if; ///< the interface's key, "CAN1"
    QString message_id_start;
    QString message_id_end;
    ByteTests byte_tests;

    QString description() const override;
    void write_configuration(PnxConfigGroup& group) const override;
    void read_configuration(const PnxConfigGroup& group) override;
};

struct SignalCondEntry {
    QString interface;
    QString signal;
    double value = 0;
    Relation relation = Relation::equal;
    bool raw = false; ///< the value is converted with the signal's offset and factor before comparing
};

/// Fires when the last of its relations becomes true.
struct ZelTriggerCondSignalData final : ZelTriggerCondKind<ZelTriggerCondSignalData, 3> {
    std::vector<SignalCondEntry> entries;

    QString description() const override;
    void write_configuration(PnxConfigGroup& group) const override;
    void read_configuration(const PnxConfigGroup& group) override;
};

/// Fires some time after an event of one trigger, unless an event of another one comes first.
struct ZelTriggerCondTimerData final : ZelTriggerCondKind<ZelTriggerCondTimerData, 4> {
    enum class Event { set, reset, changed };

    QString inp_trigger;
    Event cond = Event::set;
    uint32_t timeout = 1000; ///< ms
    bool cancel_active = false;
    QString cancel_trigger;
    Event cancel_cond = Event::set;

    QString description() const override;
    void write_configuration(PnxConfigGroup& group) const override;
    void read_configuration(const PnxConfigGroup& group) override;
};
