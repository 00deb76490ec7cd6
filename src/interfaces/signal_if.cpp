// ZelSignalIf: identity, the list of all interfaces, signals and the log.

#include "interfaces/signal_if.h"

#include "base/numeric.h"
#include "interfaces/db_signal.h"
#include "interfaces/log_format.h"
#include "interfaces/notification.h"
#include "interfaces/rt_thread.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_list.h"
#include "interfaces/signal_registrations.h"

#include <algorithm>

namespace {

std::vector<ZelSignalIf*>& interface_list()
{
    static std::vector<ZelSignalIf*> list;
    return list;
}

template <typename Predicate>
ZelSignalIf* find_interface(Predicate matches)
{
    const auto found = std::ranges::find_if(interface_list(), matches);
    return found == interface_list().end() ? nullptr : *found;
}

/// The numbers that interfaces of the type have.
std::vector<int> instance_numbers(const QString& type_name)
{
    std::vector<int> numbers;
    for (const ZelSignalIf* interface : interface_list()) {
        if (interface->type_name() == type_name)
            numbers.push_back(interface->instance_number());
    }
    return numbers;
}

QString with_name(const QString& display_name, const QString& text)
{
    return display_name.isNull() ? text : display_name + ": " + text;
}

} // namespace

ZelSignalIf::ZelSignalIf(QString type_name, ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : host_(host), notification_(notification), type_name_(std::move(type_name)),
      signal_list_(std::make_unique<ZelSignalList>()), thread_(std::make_unique<ZelRtThread>(*this)),
      registrations_(std::make_unique<ZelSignalRegistrations>([this] { thread_->wake(&ZelWaitSet::service_event); })),
      script_host_(std::make_unique<ScriptHost>(*this, [this] { thread_->wake(&ZelWaitSet::script_trigger_event); }))
{
    instance_number_ = lowest_free_number(instance_numbers(type_name_));
    set_display_name(type_name_ + ' ' + QString::number(instance_number_));
    interface_list().push_back(this);
}

ZelSignalIf::~ZelSignalIf()
{
    std::erase(interface_list(), this);
    thread_->join();
}

std::unique_ptr<ZelSignalIf> ZelSignalIf::create(const QString& type_name, const PnxConfigGroup* group,
                                                 ZelRuntimeHost* host, ZelSignalIfNotification* notification,
                                                 const ZelSignalIfRegistry& registry)
{
    const ZelSignalIfType* type = registry.find(type_name);
    if (!type || !type->factory)
        return nullptr;

    auto interface = type->factory(group, host, notification);
    if (!interface)
        return nullptr;
    interface->registry_ = &registry;
    if (notification)
        emit notification->interface_created(interface->name());
    return interface;
}

const std::vector<ZelSignalIf*>& ZelSignalIf::interfaces()
{
    return interface_list();
}

ZelSignalIf* ZelSignalIf::find_by_type(const QString& type_name, int instance_number)
{
    return find_interface([&](const ZelSignalIf* interface) {
        return interface->type_name() == type_name &&
               (instance_number == any_instance || interface->instance_number() == instance_number);
    });
}

ZelSignalIf* ZelSignalIf::find_by_name(const QString& name)
{
    return find_interface([&](const ZelSignalIf* interface) { return interface->name() == name; });
}

QString ZelSignalIf::name() const
{
    return type_name_ + QString::number(instance_number_);
}

void ZelSignalIf::set_display_name(const QString& display_name)
{
    display_name_ = display_name;
    if (notification_)
        notification_->emit_interface_configuration_changed(name());
}

void ZelSignalIf::discard_signal_selection() const
{
    if (notification_)
        emit notification_->signal_selection_discarded();
}

void ZelSignalIf::set_signal_list(std::unique_ptr<ZelSignalList> list)
{
    release_output_timers();
    signal_list_ = list ? std::move(list) : std::make_unique<ZelSignalList>();
}

std::unique_ptr<ZelSignal> ZelSignalIf::create_signal(const QString& name, uint32_t flags)
{
    const bool is_db_signal = (flags & ZelSignal::from_database) != 0;
    auto signal = is_db_signal ? std::make_unique<ZelDbSignal>() : std::make_unique<ZelSignal>();
    signal->set_name(name);
    signal->set_flags(flags & (ZelSignal::predefined | ZelSignal::from_script | ZelSignal::from_database));
    return signal;
}

int ZelSignalIf::register_signal_consumer(ZelSignalConsumer* consumer)
{
    const std::shared_ptr<ZelSignalConsumer> no_owner;
    return register_signal_consumer(std::shared_ptr<ZelSignalConsumer>(no_owner, consumer));
}

int ZelSignalIf::register_signal_consumer(std::shared_ptr<ZelSignalConsumer> consumer)
{
    return registrations_->add_consumer(std::move(consumer));
}

int ZelSignalIf::write_signal(const ZelSignal* signal, const ZelSignalValue& value)
{
    ZelSignalRegistration* registration = signal ? signal->registration() : nullptr;
    if (!registration || signal->owner() != this || !signal->is_output())
        return -1;
    thread_->write_queue().push(*registration, value);
    thread_->wake(&ZelWaitSet::write_queue_event);
    return 0;
}

void ZelSignalIf::release_output_timers()
{
    thread_->write_queue().clear();
    registrations_->release();
}

void ZelSignalIf::dispatch_frame(std::span<const uint8_t> data, ZelTimestamp time, const ZelFrameRecord& record,
                                 const ZelFrameKey& key)
{
    frame_subscribers_.dispatch(data, time, record, key);
}

ZelPacketSource* ZelSignalIf::packet_channel(int /*index*/)
{
    return nullptr;
}

void ZelSignalIf::log_text(const QString& text) const
{
    if (notification_)
        notification_->log_info(text);
}

void ZelSignalIf::log_info_named(const QString& text) const
{
    log_text(with_name(display_name_, text));
}

void ZelSignalIf::log_warning_named(const QString& text) const
{
    if (notification_)
        notification_->log_warning(tr("Warning in") + ' ' + with_name(display_name_, text));
}

void ZelSignalIf::log_error_named(const QString& text) const
{
    if (notification_)
        notification_->log_error(tr("Error in") + ' ' + with_name(display_name_, text));
}

void ZelSignalIf::log_info(const QString& text) const
{
    log_info_named(text + '\n');
}

void ZelSignalIf::log_warning(const QString& text) const
{
    log_warning_named(text + '\n');
}

void ZelSignalIf::log_error(const QString& text) const
{
    log_error_named(text + '\n');
}

void ZelSignalIf::log_info_printf(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    log_info_named(format_log_text(format, arguments));
    va_end(arguments);
}

void ZelSignalIf::log_warning_printf(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    log_warning_named(format_log_text(format, arguments));
    va_end(arguments);
}

void ZelSignalIf::log_error_printf(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    log_error_named(format_log_text(format, arguments));
    va_end(arguments);
}
