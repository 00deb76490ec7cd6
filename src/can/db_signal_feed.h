#pragma once

#include <vector>

class CANdbSignal;
class ZelSignal;
class ZelSignalIf;
struct ZelSignalValue;

/// Hands the physical values that an interface's databases decode to the consumers of its signals. Only signals that
/// have consumers are decoded.
class DbSignalFeed {
public:
    explicit DbSignalFeed(const ZelSignalIf& owner) : owner_(owner) {}

    /// Starts to serve the signals that were registered since the last call. For the thread that decodes.
    void connect_new_signals();
    /// For the end of a measurement.
    void disconnect_all();

private:
    const ZelSignalIf& owner_;
    std::size_t seen_registrations_ = 0;
    std::vector<CANdbSignal*> connected_;
};

/// Puts a physical value into the default data of the signal's message, if the message has any.
/// False for a signal that is none of a database.
bool write_database_signal(const ZelSignal* signal, const ZelSignalValue& value);
