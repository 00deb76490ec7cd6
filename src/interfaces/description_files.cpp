/*
 * Loads the network databases of an interface and ties their signals to the entries of its signal
 * list. A load first unbinds the entries and deletes the old clusters, then reads the files in
 * order and binds each new signal by its full name. Entries outlive a reload, but the database
 * signals they point to do not, so unbinding has to come before deleting. The modification times
 * noted at a load are what the later check for altered files compares with.
 */
#include "interfaces/description_files.h"

#include "base/paths.h"
#include "base/utf8.h"
#include "config/config_group.h"
#include "interfaces/db_signal.h"
#include "interfaces/notification.h"
#include "interfaces/parse_log.h"
#include "interfaces/scripting/script_host.h"
#include "interfaces/signal_if.h"
#include "interfaces/signal_list.h"
#include "interfaces/source_files.h"
#include "netdb/fibex_reference.h"
#include "netdb/file_format.h"

#include <QFileInfo>

namespace {

constexpr char count_key[] = "candb_file_count";
constexpr char first_file_key[] = "candb_file";
/// Keeps a damaged count from holding the program up.
constexpr int most_files = 10'000;

std::string file_key(int index)
{
    return "candb_file_" + std::to_string(index);
}

// Also runs on an entry that a former load defined, so what the database leaves open keeps its
// earlier setting: the value type if the database has none, and the limits unless the minimum is
// below the maximum. A range of 0 to 0, for example, changes nothing.
void define_from_database(ZelDbSignal& signal, CANdbSignal& db_signal)
{
    signal.set_flags(ZelSignal::defined | ZelSignal::from_database);
    signal.clear_flags(ZelSignal::placeholder);
    signal.set_direction(ZelSignalDirection::input_output);
    signal.set_mode(ZelSignalMode::event);
    signal.set_characteristic(ZelSignalCharacteristic::continuous);
    signal.set_db_signal(&db_signal);
    const bool is_real = db_signal.conversion_kind() == CANdbConversionKind::real;
    if (db_signal.value_type != CANdbValueType::none)
        signal.set_value_type(is_real ? ZelSignalType::real : ZelSignalType::integer);
    if (db_signal.minimum < db_signal.maximum) {
        signal.set_min(db_signal.minimum);
        signal.set_max(db_signal.maximum);
    }
}

/// A database can bring many thousand signals, none of which a window has heard of yet.
void skip_announcing_unused(const ZelSignalList& list)
{
    // Signals in use keep their flags, so they are still treated as new or changed.
    for (ZelSignal* signal : list) {
        if (signal->has_flag(ZelSignal::from_database) && signal->use_count() == 0)
            signal->clear_flags(ZelSignal::created | ZelSignal::changed);
    }
}

} // namespace

QString fibex_url_prefix()
{
    return from_latin1(fibex_reference_prefix);
}

// The comparison is case-sensitive; a prefix in other letter case makes the text a file name.
bool is_fibex_url(const QString& text)
{
    return text.startsWith(fibex_url_prefix());
}

ZelDescriptionFiles::ZelDescriptionFiles(ZelSignalIf& owner) : owner_(owner) {}

QStringList ZelDescriptionFiles::paths() const
{
    QStringList paths;
    for (const auto& file : files_)
        paths.append(file.path);
    return paths;
}

void ZelDescriptionFiles::set_paths(const QStringList& paths)
{
    // A path that was listed before keeps its noted modification time. A new one has none, so
    // check_files_changed asks about it if no load comes first.
    const std::vector<ZelDescriptionFile> former = std::exchange(files_, {});
    for (const QString& path : paths) {
        const auto known = std::ranges::find(former, path, &ZelDescriptionFile::path);
        if (!path.isEmpty())
            files_.push_back(known == former.end() ? ZelDescriptionFile{path} : *known);
    }
}

void ZelDescriptionFiles::read_configuration(const PnxConfigGroup& group)
{
    QStringList paths;
    // A missing count is read as 1, so a configuration that has just "candb_file" still gives its
    // file. A count of 0 or less gives an empty list.
    const int count = std::min(group.read_int(count_key, 1), most_files);
    for (int i = 0; i < count; ++i) {
        // For the first file "candb_file" wins over "candb_file_0" unless it is empty. Empty
        // entries are dropped by set_paths, so a count of 3 with the second key missing yields two
        // files.
        const QString preferred = i == 0 ? group.read_string(first_file_key) : QString();
        paths.append(preferred.isEmpty() ? group.read_string(file_key(i)) : preferred);
    }
    set_paths(paths);
}

void ZelDescriptionFiles::write_configuration(PnxConfigGroup& group) const
{
    const QStringList list = paths();
    // The count is written for an empty list too, because a missing one would be read as 1. Keys
    // of a former, longer list are not removed here; reading stops at the count.
    group.write_int(count_key, list.size());
    for (int i = 0; i < list.size(); ++i) {
        group.write_string(file_key(i), list[i]);
        if (i == 0)
            group.write_string(first_file_key, list[i]);
    }
}

QString ZelDescriptionFiles::describe_html() const
{
    // Paths are escaped since they may contain characters such as & or <. A single file stands in
    // the item itself, while several form a nested list.
    if (files_.size() == 1)
        return tr("<li>Description File: %1</li>").arg(files_.front().path.toHtmlEscaped());
    QString items;
    for (const ZelDescriptionFile& file : files_)
        items += "<li>" + file.path.toHtmlEscaped() + "</li>";
    return tr("<li>Description Files: %1</li>").arg("<ul>" + items + "</ul>");
}

int ZelDescriptionFiles::load_description_files()
{
    ZelSignalIfNotification* notification = owner_.notification();
    if (notification)
        emit notification->database_reload_start(owner_.name());
    if (before_load)
        before_load();

    // Has to be found out before release_databases empties the list. It is also true after a load
    // whose first file failed, as no cluster was kept then.
    const bool is_first_load = databases_.clusters().empty();
    release_databases();
    const int result = load_all();
    // Comes before the announcement below, so that the flags of unused signals are already cleared
    // when it runs.
    if (is_first_load)
        skip_announcing_unused(owner_.signal_list());

    if (after_load)
        after_load();
    owner_.announce_reloaded_signals(ZelSignal::from_database);
    owner_.discard_signal_selection();
    if (notification)
        emit notification->database_reload_finished(owner_.name());
    return result;
}

// Unbinds the entries but leaves them in the list, undefined and marked as changed, so that
// bind_signal can find them again by name. An entry whose signal is gone from the new files stays
// undefined.
void ZelDescriptionFiles::release_databases()
{
    for (ZelSignal* signal : owner_.signal_list()) {
        auto* bound = dynamic_cast<ZelDbSignal*>(signal);
        if (bound && bound->db_signal()) {
            bound->clear_flags(ZelSignal::defined);
            bound->set_flags(ZelSignal::changed);
            bound->set_db_signal(nullptr);
        }
    }
    // The compiled script points into the databases.
    owner_.script_host().mark_stale();
    databases_.clear();
}

// The times are noted before any file is read, so a file altered during the load still counts as
// altered at the next check. The first failure ends the load, and later files are not read.
int ZelDescriptionFiles::load_all()
{
    // Also a file that fails to load, or is not reached, counts as altered only once it changes: else every start
    // would ask about it.
    for (ZelDescriptionFile& file : files_)
        file.modified = is_fibex_url(file.path) ? QDateTime() : modification_time(file.path);
    for (const ZelDescriptionFile& file : files_) {
        auto cluster = std::make_unique<CANdbCluster>();
        const int result = is_fibex_url(file.path) ? load_reference(file.path, *cluster) : load_file(file, *cluster);
        if (result != 0) {
            owner_.log_error(tr("CAN database read error (%1)").arg(result));
            return result;
        }
        owner_.log_info(tr("Build signal list"));
        // Binding waits until the list owns the cluster, since the entries keep pointers into it.
        // A cluster that failed to load is deleted on return with nothing bound to it.
        bind_signals(*databases_.append(std::move(cluster)));
    }
    return 0;
}

int ZelDescriptionFiles::load_reference(const QString& reference, CANdbCluster& cluster) const
{
    ZelSignalIfParseLog log(owner_);
    ZelRuntimeHost* host = owner_.host();
    // No host and a host without an answer both end as -1; another result of the host is passed on
    // as it is, and load_all logs it.
    const std::optional<int> result = host ? host->load_fibex_reference(reference, cluster, log) : std::nullopt;
    if (!result)
        owner_.log_error(tr("No Fibex file loaded"));
    return result.value_or(-1);
}

int ZelDescriptionFiles::load_file(const ZelDescriptionFile& file, CANdbCluster& cluster) const
{
    const auto fail = [this](const QString& text) {
        owner_.log_error(text);
        return -1;
    };

    const QFileInfo info(native_stored_path(file.path));
    if (!info.isFile() || !info.isReadable())
        return fail(tr("Unable to open database file '%1'").arg(file.path));

    // A file without an extension is read as dbc; with several dots the part after the last one
    // counts, so "a.b.xml" gives "xml".
    const QString extension = info.suffix().isEmpty() ? "dbc" : info.suffix();
    const CANdbFileFormat* format = CANdbFileFormat::find_by_extension(extension.toStdString());
    if (!format)
        return fail(tr("No CANdbFileFormat for extension '%1'.").arg(extension));
    const QString format_name = QString::fromStdString(format->name);
    const std::unique_ptr<CANdbFileIo> reader = format->create_io(info.filePath().toStdString());
    if (!reader)
        return fail(tr("Unable to build CANdbFileIo object."));
    if (!format->can_read())
        return fail(tr("No read support for format '%1'").arg(format_name));

    owner_.log_info(tr("Reading file '%1' using format '%2'").arg(file.path, format_name));
    ZelSignalIfParseLog log(owner_);
    reader->set_log_sink(&log);
    reader->set_cluster_name(cluster);
    const int result = reader->load(cluster);
    if (result != 0)
        owner_.log_error(tr("Reader for file type '%1' returned %2.").arg(format_name, QString::number(result)));
    return result;
}

// The full name joins cluster, message and signal: "Body", "Doors" and "Lock" give
// "Body.Doors.Lock". Clusters of the same name can therefore meet in one entry, which the later
// one takes over.
void ZelDescriptionFiles::bind_signals(const CANdbCluster& cluster)
{
    for (const auto& message : cluster.messages()) {
        const std::string prefix = cluster.name() + '.' + message->name() + '.';
        for (const auto& db_signal : message->signal_list())
            bind_signal(QString::fromStdString(prefix + db_signal->name()), *db_signal);
    }
}

void ZelDescriptionFiles::bind_signal(const QString& name, CANdbSignal& db_signal)
{
    ZelSignal* signal = owner_.signal_list().find(name);
    if (!signal) {
        auto created = std::make_unique<ZelDbSignal>();
        signal = created.get();
        signal->set_name(name);
        signal->set_owner(&owner_);
        signal->set_flags(ZelSignal::created);
        owner_.signal_list().add(std::move(created));
    }

    // An entry of another class keeps its own definition and just causes the warning. A predefined
    // ZelDbSignal causes it too, but is bound all the same.
    auto* bindable = dynamic_cast<ZelDbSignal*>(signal);
    if (!bindable || signal->has_flag(ZelSignal::predefined))
        owner_.log_warning(tr("Signal '%1' is pre-defined").arg(name));
    if (bindable) {
        bindable->set_flags(ZelSignal::changed);
        define_from_database(*bindable, db_signal);
    }
}

int ZelDescriptionFiles::check_files_changed()
{
    for (ZelDescriptionFile& file : files_) {
        const QDateTime on_disk = is_fibex_url(file.path) ? QDateTime() : modification_time(file.path);
        // References have no time and are skipped, as is a file whose time is invalid.
        if (!on_disk.isValid() || on_disk == file.modified)
            continue;

        const QString question = tr("Database file '%1' has been altered on disk.\nDo you want to reload ?");
        const ZelReloadAnswer answer = owner_.ask_reload(question.arg(file.path), tr("Yes"));
        // One yes reloads all files and notes all their times anew, so the remaining ones need no
        // question.
        if (answer == ZelReloadAnswer::yes)
            return load_description_files();
        if (answer == ZelReloadAnswer::cancel)
            return ZelSignalIf::check_cancelled;
        // After a no, the new time is remembered and the question returns only when the file
        // changes again. Cancelling leaves the old time, so the next check asks again.
        file.modified = on_disk;
    }
    return 0;
}

int ZelDescriptionFiles::reload_files()
{
    // With no files nothing is loaded or released, so databases from a former list stay.
    return empty() ? 0 : load_description_files();
}

void ZelDescriptionFiles::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    // The noted times are kept, so a file with another time in the new directory is asked about at
    // the next check.
    for (ZelDescriptionFile& file : files_) {
        if (!is_fibex_url(file.path))
            file.path = rebase_path(file.path, old_directory, new_directory);
    }
}
