// ZelFrIf: its making, the settings, the configuration and the source files.

#include "flexray/fr_if.h"

#include "can/db_signal_feed.h"
#include "can/statistics.h"
#include "config/config.h"
#include "config/config_group.h"
#include "ecudesc/model/workspace.h"
#include "flexray/flexcard_driver.h"
#include "flexray/fr_packets.h"
#include "flexray/fr_script_binding.h"
#include "interfaces/notification.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/source_files.h"
#include "interfaces/triggers/frame_condition_table.h"
#include "platform/event.h"

#include <QRegularExpression>

namespace {

/// "FlexCard 0 (Channel 0)", as cards were once named, becomes "FlexCard #1 (Channel 1)".
QString migrated_channel_name(const QString& name)
{
    // The pattern is anchored at both ends and wants a digit right after the space, so a name that
    // already carries "#" does not match and comes back untouched. Running the migration again on
    // a saved name therefore never shifts its numbers twice.
    static const QRegularExpression old_form(R"(^([a-zA-Z]+) ([0-9]+) \(Channel ([0-9])\)$)");
    const QRegularExpressionMatch match = old_form.match(name);
    if (!match.hasMatch())
        return name;
    // Both numbers move from counting at 0 to counting at 1: "FlexCard 2 (Channel 1)" becomes
    // "FlexCard #3 (Channel 2)".
    return QString("%1 #%2 (Channel %3)")
        .arg(match.captured(1))
        .arg(match.captured(2).toLongLong() + 1)
        .arg(match.captured(3).toInt() + 1);
}

} // namespace

// Several members receive a reference to this interface while it is still being built, so their
// constructors must not touch members declared after them. The packet format has to stay declared
// before the packet source and the packet, because members are initialised in the order of
// declaration and both take it as an argument.
ZelFrIf::ZelFrIf(ZelRuntimeHost* host, ZelSignalIfNotification* notification)
    : ZelSignalIf(type_key, host, notification), notification_alive_(notification),
      driver_(std::make_unique<FlexCardDriver>(this)), statistics_(std::make_unique<BusStatisticSignals>(*this)),
      signal_feed_(std::make_unique<DbSignalFeed>(*this)), conditions_(std::make_unique<ZelFrameConditionTable>()),
      script_binding_(std::make_unique<FrScriptBinding>(*this)), packet_format_(fr_packet_format()),
      packet_source_("FlexRay Bus Traffic", packet_format_), packet_(packet_format_)
{
}

// The notification object may die before the interface does. The QPointer kept beside the base
// class's pointer turns null in that case, so it is the one to test before emitting.
ZelFrIf::~ZelFrIf()
{
    // Windows let go of the interface and its databases while both are whole.
    if (notification_alive_)
        notification()->emit_interface_removed(name());
}

ZelSignalIfType ZelFrIf::type()
{
    return {.name = type_key,
            .title = tr("FlexRay Interface"),
            .description = tr("FlexRay Interface to TZM FlexCard Cyclone II"),
            .factory = make_interface<ZelFrIf>};
}

QStringList ZelFrIf::list_cards()
{
    // A driver made just for this query, with no owner and hence no log to write to. The status of
    // the enumeration is dropped, so the caller sees only the list.
    FlexCardDriver driver(nullptr);
    QStringList names;
    driver.enumerate_cards(names);
    return names;
}

// Writes straight into the members and announces no change, unlike `apply_configuration`.
void ZelFrIf::read_configuration(const PnxConfigGroup& group)
{
    read_common_configuration(group);
    if (const PnxConfigGroup* filter = group.get_group("filter_std"))
        filter_.read_configuration(*filter);
    // These three flags are read as integers, and any value other than 0 counts as set.
    coldstart_ = group.read_int("coldstart", 0) != 0;
    wakeup_ = group.read_int("wakeup", 0) != 0;
    monitoring_ = group.read_int("monitoring", 0) != 0;
    // The UTF-8 entry wins; the plain "chi_file" entry is only the fallback for groups that lack
    // it.
    chi_file_ = group.read_string_utf8("chi_file_utf8", group.read_string("chi_file"));
    fibex_cluster_name_ = group.read_string_utf8("fibex_cluster_name_utf8");
    fibex_controller_name_ = group.read_string_utf8("fibex_controller_name_utf8");
    use_chi_ = group.read_bool("use_chi", false);
    use_cluster_fibex_ = group.read_bool("use_cluster_fibex", false);
    use_controller_fibex_ = group.read_bool("use_controller_fibex", false);
    // Files from before the choice existed used the CHI file whenever all three were named.
    if (!group.find("use_chi") && !chi_file_.isEmpty() && !fibex_cluster_name_.isEmpty() &&
        !fibex_controller_name_.isEmpty())
        use_chi_ = true;

    // The migrated name is what `write_configuration` stores later, so an old name disappears from
    // the file with the next save.
    channel_ = migrated_channel_name(group.read_string("channel"));
    // Without a stored group the driver keeps the default parameters it was made with; the same
    // holds for the controller below.
    if (const PnxConfigGroup* cluster = group.get_group("properties_cluster"))
        driver_->cluster_parameters().read_configuration(*cluster);
    if (const PnxConfigGroup* controller = group.get_group("properties_controller"))
        driver_->controller_parameters().read_configuration(*controller);

    // The paths must be read before the files behind them can be loaded.
    description_files_.read_configuration(group);
    description_files_.load_description_files();
    load_stored_script(group);
}

// Stores the CHI file, the FIBEX names and both parameter lists whichever source is selected, so
// the unselected ones survive a save and can be chosen again.
int ZelFrIf::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_common_configuration(config);
    group.write_bool("wakeup", wakeup_);
    group.write_bool("coldstart", coldstart_);
    group.write_bool("monitoring", monitoring_);
    group.write_bool("use_chi", use_chi_);
    group.write_bool("use_cluster_fibex", use_cluster_fibex_);
    group.write_bool("use_controller_fibex", use_controller_fibex_);
    group.write_string("channel", channel_);
    group.write_string("script_file", script_file());
    // The path is written under both keys, matching the two that `read_configuration` looks for.
    group.write_string("chi_file", chi_file_);
    group.write_string_utf8("chi_file_utf8", chi_file_);
    group.write_string_utf8("fibex_cluster_name_utf8", fibex_cluster_name_);
    group.write_string_utf8("fibex_controller_name_utf8", fibex_controller_name_);
    description_files_.write_configuration(group);
    filter_.write_configuration(*group.get_or_add_group("filter_std"));
    driver_->cluster_parameters().write_configuration(*group.get_or_add_group("properties_cluster"));
    driver_->controller_parameters().write_configuration(*group.get_or_add_group("properties_controller"));
    return 0;
}

// The parameter lists live in the driver, not in this class, and are handed out as values: editing
// the result has no effect until it goes back through `apply_configuration`.
FrSettings ZelFrIf::settings() const
{
    return {
        .active = is_active(),
        .channel = channel_,
        .script_file = script_file(),
        .description_files = description_files_.paths(),
        .filter = filter_,
        .coldstart = coldstart_,
        .wakeup = wakeup_,
        .monitoring = monitoring_,
        .use_chi = use_chi_,
        .use_cluster_fibex = use_cluster_fibex_,
        .use_controller_fibex = use_controller_fibex_,
        .chi_file = chi_file_,
        .fibex_cluster_name = fibex_cluster_name_,
        .fibex_controller_name = fibex_controller_name_,
        .cluster_parameters = driver_->cluster_parameters(),
        .controller_parameters = driver_->controller_parameters(),
    };
}

bool ZelFrIf::apply_configuration(const FrSettings& settings)
{
    // Only the code, the mask and the blocking flag come from the settings. The filter is always
    // active and never for extended identifiers, whatever the settings say about these two.
    CanAcceptanceFilter filter{.code = settings.filter.code,
                               .mask = settings.filter.mask,
                               .extended_id = false,
                               .block_all = settings.filter.block_all,
                               .active = true};
    // The comparison has to precede the assignment, or a difference could no longer be seen.
    bool changed = filter.differs(filter_);
    filter_ = filter;

    // Assigns only on a difference and then raises the shared flag. It never lowers the flag, so
    // one changed field is enough for the announcement at the end.
    const auto take = [&changed](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    // The active state belongs to the base class and is reached through its accessors, so `take`
    // cannot handle it.
    if (settings.active != is_active()) {
        set_active(settings.active);
        changed = true;
    }
    take(coldstart_, settings.coldstart);
    take(wakeup_, settings.wakeup);
    take(monitoring_, settings.monitoring);
    take(channel_, settings.channel);
    take(use_chi_, settings.use_chi);
    take(use_cluster_fibex_, settings.use_cluster_fibex);
    take(use_controller_fibex_, settings.use_controller_fibex);

    // Of the controller configuration only the chosen source is taken over.
    if (settings.use_chi) {
        // With the CHI file chosen, edits to the FIBEX names or parameter lists are dropped and do
        // not count as a change.
        take(chi_file_, settings.chi_file);
    } else {
        // Cluster and controller choose their source independently. With FIBEX on for the cluster
        // and off for the controller, the cluster name and the controller parameter list are taken
        // over, while the stored controller name and cluster parameters stay as they were.
        if (settings.use_cluster_fibex)
            take(fibex_cluster_name_, settings.fibex_cluster_name);
        else
            take(driver_->cluster_parameters(), settings.cluster_parameters);
        if (settings.use_controller_fibex)
            take(fibex_controller_name_, settings.fibex_controller_name);
        else
            take(driver_->controller_parameters(), settings.controller_parameters);
    }

    // The list is compared with its own state before the call, not with the settings, so the files
    // are loaded again only if the stored paths really differ.
    const QStringList former_files = description_files_.paths();
    description_files_.set_paths(settings.description_files);
    if (description_files_.paths() != former_files) {
        changed = true;
        description_files_.load_description_files();
    }
    // A new path loads that script and counts as a change. With the same path, a script that is
    // not loaded gets another try, which alone does not count as a change.
    if (settings.script_file != script_file()) {
        changed = true;
        load_script(settings.script_file);
    } else if (!script_host().is_loaded()) {
        reload_script();
    }

    // Comes after the fields and files are in place, so that listeners who read the interface back
    // find the new state.
    if (changed && notification())
        notification()->emit_interface_configuration_changed(name());
    // Runs even when nothing changed.
    discard_signal_selection();
    return changed;
}

// Null when the interface has no host; callers have to check.
const PhWorkspace* ZelFrIf::description_workspace() const
{
    return host() ? host()->description_workspace() : nullptr;
}

void ZelFrIf::describe_html(QString& text) const
{
    // The base class's description comes first, and the FlexRay list is appended to the same text.
    ZelSignalIf::describe_html(text);
    text += "<ul>";
    // The channel name is free text from the configuration, so it is escaped lest a "<" or "&" in
    // it be taken for markup.
    text += tr("<li>FlexRay Channel Name: %1</li>").arg(channel_.toHtmlEscaped());
    text += description_files_.describe_html();
    text += tr("<li>Global Bitmask Filters:<ul>%1</ul></li>").arg(filter_.describe_html());
    text += "</ul>";
}

QStringList ZelFrIf::message_names() const
{
    QStringList names;
    for (const CANdbMessage* message : databases().messages())
        names.append(QString::fromStdString(message->name()));
    return names;
}

bool ZelFrIf::has_source_files() const
{
    return !description_files_.empty() || ZelSignalIf::has_source_files();
}

// A non-zero answer about the description files is returned at once, and the base class is asked
// only when they report 0.
int ZelFrIf::check_files_changed()
{
    const int result = description_files_.check_files_changed();
    return result != 0 ? result : ZelSignalIf::check_files_changed();
}

// The same order as in `check_files_changed`: a non-zero result from the description files ends
// the reload before the base class reloads its own.
int ZelFrIf::reload_files()
{
    const int result = description_files_.reload_files();
    return result != 0 ? result : ZelSignalIf::reload_files();
}

void ZelFrIf::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    description_files_.rebase_file_paths(old_directory, new_directory);
    // The CHI path is held by this class alone, so neither the description files nor the base
    // class would move it along.
    chi_file_ = rebase_path(chi_file_, old_directory, new_directory);
    ZelSignalIf::rebase_file_paths(old_directory, new_directory);
}

int ZelFrIf::add_script_definitions()
{
    return script_binding_->add_definitions();
}

// The compiler is dereferenced here and must not be null.
int ZelFrIf::bind_hooks(std::string_view hook_name, ZelSignalIfCompiler* compiler)
{
    return script_binding_->bind_hook(hook_name, *compiler);
}

void ZelFrIf::release_script_objects()
{
    script_binding_->release();
}

// There is a single channel, as `packet_channel_count` says, so the index is ignored. The source
// remains a member of the interface, and the pointer is valid only as long as the interface lives.
ZelPacketSource* ZelFrIf::packet_channel(int /*index*/)
{
    return &packet_source_;
}
