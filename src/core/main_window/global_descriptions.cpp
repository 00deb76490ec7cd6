/*
 * Keeps the list of network description files and the one workspace they are all read into.
 * Loading, whether called directly or from the configuration, replaces both; channels() and
 * load_reference() then draw on the workspace without reading the files again. The workspace
 * exists exactly when the list is not empty, and the lookups test for that.
 */
#include "core/main_window/global_descriptions.h"

#include "base/paths.h"
#include "config/config_group.h"
#include "ecudesc/fibex/database/fibex_format.h"
#include "ecudesc/model/workspace.h"
#include "ecudesc/readers.h"
#include "interfaces/source_files.h"

namespace {

constexpr char count_key[] = "description_file_count";
constexpr char first_file_key[] = "description_file";
// Bounds the loop over the stored count: a file that claims 5000 entries has 1000 looked up.
constexpr int most_files = 1000;

QString file_key(int index)
{
    return "description_file_" + QString::number(index);
}

class ZelMainLogListener final : public PhLogListener {
public:
    explicit ZelMainLogListener(ZelRuntimeHost& host) : host_(host) {}

private:
    void write(Level level, const std::string& text) override
    {
        const ZelLogLevel shown = level == Level::error     ? ZelLogLevel::error
                                  : level == Level::warning ? ZelLogLevel::warning
                                                            : ZelLogLevel::info;
        // Plain text passes unchanged, as it brings its own line ends; messages of the other
        // levels are single lines and get one added.
        host_.log_message(shown, QString::fromStdString(level == Level::text ? text : text + '\n'));
    }

    ZelRuntimeHost& host_;
};

} // namespace

ZelGlobalDescriptions::ZelGlobalDescriptions(ZelRuntimeHost& host) : host_(host) {}

ZelGlobalDescriptions::~ZelGlobalDescriptions() = default;

std::vector<ZelFibexChannel> ZelGlobalDescriptions::channels() const
{
    std::vector<ZelFibexChannel> all;
    if (!workspace_)
        return all;
    for (const PhLayer* layer : workspace_->layers) {
        for (const PhChannel* channel : layer->channels)
            all.push_back({layer->name().c_str(), channel->name().c_str()});
    }
    return all;
}

// Nothing means that there is no workspace to search; any number is the result of the format's own
// load.
std::optional<int> ZelGlobalDescriptions::load_reference(const QString& reference, CANdbCluster& cluster,
                                                         CANdbLogSink& log) const
{
    if (!workspace_)
        return std::nullopt;
    FibexFormat format(reference.toStdString());
    format.set_model(workspace_.get());
    format.set_log_sink(&log);
    return format.load(cluster);
}

void ZelGlobalDescriptions::load(const QStringList& files)
{
    files_ = files;
    // The old workspace is deleted here, so pointers obtained from workspace() do not survive a
    // load.
    workspace_ = files.isEmpty() ? nullptr : std::make_unique<PhWorkspace>();
    for (const QString& file : files)
        read_global_description_file(native_stored_path(file));
}

// Changes the names only; what has been read from the files stays valid.
void ZelGlobalDescriptions::rebase_file_paths(const QString& old_directory, const QString& new_directory)
{
    for (QString& file : files_)
        file = rebase_path(file, old_directory, new_directory);
}

void ZelGlobalDescriptions::read_configuration(const PnxConfigGroup& defaults)
{
    QStringList files;
    // With no count stored, one file is assumed, so a configuration holding just
    // "description_file" still loads. A negative count reads nothing.
    const int count = std::min(defaults.read_int(count_key, 1), most_files);
    for (int index = 0; index < count; ++index) {
        // The first file is looked up without a number, then as "description_file_0". Empty names
        // are skipped: a count of 3 with the second missing gives two files.
        QString name = index == 0 ? defaults.read_string(first_file_key) : QString();
        if (name.isEmpty())
            name = defaults.read_string(file_key(index));
        if (!name.isEmpty())
            files.append(name);
    }
    load(files);
}

// Two files give a count of 2, "description_file_0", "description_file_1" and a copy of the first
// under "description_file", the key that reading tries first.
void ZelGlobalDescriptions::write_configuration(PnxConfigGroup& defaults) const
{
    defaults.write_int(count_key, files_.size());
    for (int index = 0; index < files_.size(); ++index) {
        defaults.write_string_twice(file_key(index), files_[index]);
        if (index == 0)
            defaults.write_string_twice(first_file_key, files_[index]);
    }
}

void ZelGlobalDescriptions::read_global_description_file(const QString& file_name)
{
    const auto reader = ph_create_reader(file_name.toStdString(), PhDescriptionUse::network);
    // The file is passed over, but its name remains in the list and is saved again.
    if (!reader)
        return;
    ZelMainLogListener listener(host_);
    reader->set_listener(&listener);
    host_.log_message(ZelLogLevel::info, tr("Reading file '%1'.\n").arg(file_name));
    reader->parse(*workspace_);
}
