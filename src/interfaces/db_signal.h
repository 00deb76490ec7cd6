#pragma once

#include "interfaces/signal.h"

class CANdbSignal;

/// A signal that takes its scaling, unit and value texts from a signal of a network database.
class ZelDbSignal : public ZelSignal {
public:
    explicit ZelDbSignal(CANdbSignal* db_signal = nullptr) { set_db_signal(db_signal); }

    /// Null while the signal is in none of the interface's databases.
    CANdbSignal* db_signal() const { return db_signal_; }
    void set_db_signal(CANdbSignal* db_signal);

    double factor() const override;
    double offset() const override;
    QString unit() const override;
    QString value_text(int raw_value) const override;

private:
    CANdbSignal* db_signal_ = nullptr;
};
