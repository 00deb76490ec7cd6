#pragma once

#include "base/packet.h"

#include <QWidget>

#include <array>
#include <memory>
#include <mutex>
#include <optional>

class PnxConfigGroup;
class ZelPacketDisplay;
class ZelTimerWheel;

/// A log view of the message window: numbered lines of text columns, which any thread may add.
class ZelRtLog : public QWidget {
    Q_OBJECT

public:
    /// UTF-8, one text a column; null leaves a column empty.
    using Texts = std::array<const char*, 8>;
    /// The flag of warnings and errors.
    static constexpr uint8_t red_line = ZelPacket::highlighted;

    /// A view with a name keeps its settings in the configuration, under that name.
    explicit ZelRtLog(QWidget* parent = nullptr, const QString& name = {});
    ~ZelRtLog() override;

    /// Define the columns with these two, then call `apply_format`. The maximum counts bytes.
    void set_column_count(int count);
    void set_column(int index, const QString& name, const QString& description, int maximum);
    void apply_format();

    /// Lines carry the time of this wheel; none while it is null.
    void set_timer_wheel(const ZelTimerWheel* wheel);
    /// The line shows a moment later. Any thread.
    void add_line(uint8_t flags, const Texts& texts);
    void clear();

    /// `group` is the parent of the view's own group.
    void write_configuration(PnxConfigGroup& group) const;
    void read_configuration(const PnxConfigGroup& group);

    ZelPacketDisplay& display() const { return *display_; }

signals:
    /// The user changed a setting that `write_configuration` stores.
    void configuration_changed();
    /// Emitted while the view is still whole.
    void about_to_be_deleted();

private:
    void show_context_menu(const QPoint& position);

    ZelPacketDisplay* display_;
    ZelPacketFormat defined_format_{0};

    std::mutex mutex_;
    ZelPacketFormat format_{0};
    std::optional<ZelPacket> packet_;
    const ZelTimerWheel* wheel_ = nullptr;
    uint32_t next_line_number_ = 1;
};
