/*
 * Turns lines of text from any thread into packets and hands them to a packet display, which a
 * timer refreshes. Columns are first defined in defined_format_, without the lock, and
 * apply_format then puts them in force for writers and display together. The mutex guards the
 * format in force, the reused packet, the wheel and the line number.
 */
#include "core/packets/rt_log.h"

#include "base/timer_wheel.h"
#include "config/config_group.h"
#include "core/packets/packet_display.h"
#include "widgets/prompts.h"

#include <QBoxLayout>
#include <QMenu>
#include <QTimer>

namespace {
constexpr int update_interval_ms = 200;
constexpr int default_column_maximum = 250;
} // namespace

ZelRtLog::ZelRtLog(QWidget* parent, const QString& name) : QWidget(parent), display_(new ZelPacketDisplay(this))
{
    setObjectName(name);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(display_);
    connect(display_, &ZelPacketDisplay::show_context_menu, this, &ZelRtLog::show_context_menu);
    connect(display_, &ZelPacketDisplay::configuration_changed, this, &ZelRtLog::configuration_changed);

    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, display_, &ZelPacketDisplay::update_from_store);
    timer->start(update_interval_ms);
}

ZelRtLog::~ZelRtLog()
{
    // QObject's own destroyed signal comes only after the members of this class are gone.
    emit about_to_be_deleted();
}

void ZelRtLog::set_column_count(int count)
{
    defined_format_ = ZelPacketFormat(count);
    for (int index = 0; index < count; ++index)
        set_column(index, tr("Column %1").arg(index + 1), {}, default_column_maximum);
}

void ZelRtLog::set_column(int index, const QString& name, const QString& description, int maximum)
{
    defined_format_.define_column(index, name.toStdString(), description.toStdString(),
                                  ZelPacketFormat::Type::utf8_text, maximum);
}

void ZelRtLog::apply_format()
{
    const std::lock_guard lock(mutex_);
    // Under the lock, no writer can fill a packet of the old format while the display changes to
    // the new one.
    format_ = defined_format_;
    packet_.emplace(format_);
    display_->set_format(format_);
}

void ZelRtLog::set_timer_wheel(const ZelTimerWheel* wheel)
{
    // Once this returns, no add_line still uses the previous wheel, so its owner may then delete
    // it.
    const std::lock_guard lock(mutex_);
    wheel_ = wheel;
}

void ZelRtLog::add_line(uint8_t flags, const Texts& texts)
{
    const std::lock_guard lock(mutex_);
    // Before the first apply_format there is no packet, and lines are dropped without using up a
    // number.
    if (!packet_)
        return;
    packet_->reset();
    if (wheel_)
        packet_->set_time(wheel_->current_time());
    packet_->set_counter(next_line_number_++);
    // Texts beyond the format's columns are ignored, and columns beyond the eight texts stay
    // empty.
    const int columns = std::min(format_.column_count(), int(texts.size()));
    for (int column = 0; column < columns; ++column) {
        if (texts[column])
            packet_->set_string(column, texts[column]);
    }
    // The packet's own flags are kept, as the counter and time cells depend on them. A line must
    // not arrive selected, since ZelPacketLines counts selections only when they are toggled.
    packet_->set_flags(packet_->flags() | (flags & ~ZelPacket::selected));
    display_->store().on_packet(*packet_);
}

void ZelRtLog::clear()
{
    // The lock keeps a line from slipping in between the emptying and the restart of the numbers.
    const std::lock_guard lock(mutex_);
    display_->clear();
    next_line_number_ = 1;
}

void ZelRtLog::write_configuration(PnxConfigGroup& group) const
{
    if (!objectName().isEmpty())
        display_->write_settings(*group.add_group(objectName()));
}

void ZelRtLog::read_configuration(const PnxConfigGroup& group)
{
    if (const PnxConfigGroup* own = objectName().isEmpty() ? nullptr : group.get_group(objectName()))
        display_->read_settings(*own);
}

void ZelRtLog::show_context_menu(const QPoint& position)
{
    QMenu menu;
    // This goes to the log's own clear, not the display's, so that the numbers restart too.
    menu.addAction(tr("Clear"), this, &ZelRtLog::clear);
    menu.addSeparator();
    display_->add_menu_entries(menu);
    user_prompts().run_menu(menu, position);
}
