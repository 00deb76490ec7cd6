#include "diag/diag_if.h"

#include "diag/diag_reader_log.h"
#include "diag/diag_signal.h"
#include "diag/diag_value_codec.h"
#include "ecudesc/ieee695/reader.h"
#include "ecudesc/readers.h"
#include "interfaces/notification.h"
#include "interfaces/signal_list.h"
#include "interfaces/source_files.h"
#include "netdb/map_file_reader.h"

#include <QFileInfo>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(diag_files_log, "zel.diag.files", QtWarningMsg)

constexpr int default_rate_ms = 1000;

MemorySegmentType page_type(PhMemoryType type)
{
    switch (type) {
    case PhMemoryType::ram: return MemorySegmentType::ram;
    case PhMemoryType::rom: return MemorySegmentType::rom;
    case PhMemoryType::eprom: return MemorySegmentType::eprom;
    case PhMemoryType::eeprom: return MemorySegmentType::eeprom;
    case PhMemoryType::flash: return MemorySegmentType::flash;
    case PhMemoryType::registers: return MemorySegmentType::registers;
    default: return MemorySegmentType::empty;
    }
}

bool is_readable(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

bool is_measurable(const PhEntity* entity)
{
    if (!entity || entity->name().empty() || !entity->address)
        return false;
    const PhCoding* coding = DiagValueCodec::value_coding(*entity);
    if (!coding)
        return false;
    const PhBaseType type = coding->base_type;
    return type == PhBaseType::integer || type == PhBaseType::uinteger || type == PhBaseType::ieee32 ||
           type == PhBaseType::ieee64;
}

ZelSignalType value_type_of(const PhCoding& coding)
{
    const bool is_float = coding.base_type == PhBaseType::ieee32 || coding.base_type == PhBaseType::ieee64;
    double factor = 1;
    double offset = 0;
    if (coding.conversion && !(coding.conversion->linear_coefficients(factor, offset) && factor == 1 && offset == 0))
        return ZelSignalType::real;
    return is_float ? ZelSignalType::real : ZelSignalType::integer;
}

DiagSignal* description_signal(ZelSignal* signal)
{
    return signal && signal->has_flag(ZelSignal::from_description) ? dynamic_cast<DiagSignal*>(signal) : nullptr;
}

} // namespace

PhLayer* ZelDiagIf::selected_group() const
{
    return description_set_ ? description_set_->group.get() : nullptr;
}

void ZelDiagIf::set_description_set(std::unique_ptr<DiagDescriptionSet> set)
{
    description_set_ = std::move(set);
    if (description_set_ && description_set_->workspace)
        description_set_->workspace->log_listener = reader_log_.get();
}

void ZelDiagIf::unbind_signals()
{
    for (ZelSignal* signal : signal_list()) {
        if (DiagSignal* diag = description_signal(signal)) {
            diag->set_entity_ref({});
            diag->clear_flags(ZelSignal::defined);
        }
    }
    descriptions_loaded_ = false;
}

int ZelDiagIf::read_description_file(DiagDescriptionSet& set, const QString& path)
{
    const std::unique_ptr<PhReader> reader = ph_create_reader(path.toStdString(), PhDescriptionUse::diagnostics);
    if (!reader || !set.workspace)
        return 0;
    reader->set_listener(reader_log_.get());
    log_info(tr("Reading file '%1'.").arg(path));
    return reader->parse(*set.workspace);
}

int ZelDiagIf::load_description_files()
{
    return load_description_files(std::nullopt);
}

int ZelDiagIf::load_description_files(const std::optional<QString>& stored_group)
{
    // The old group's name, so that a user's choice of variant survives a reload of an altered file.
    const QString previous_group = selected_group() ? QString::fromUtf8(selected_group()->name().c_str()) : QString();
    unbind_signals();
    auto set = std::make_unique<DiagDescriptionSet>();
    set->workspace = ph_new<PhWorkspace>();
    set_description_set(std::move(set));

    int result = 0;
    for (DescriptionFile& file : description_files_) {
        if (!is_readable(file.path)) {
            log_info(tr("Unable to open description file '%1'").arg(file.path));
            continue;
        }
        file.modified = modification_time(file.path);
        result = read_description_file(*description_set_, file.path);
        if (result != 0) {
            log_error(tr("Description file read error (%1)").arg(result));
            break;
        }
    }
    if (result == 0) {
        description_set_->workspace->resolve();
        diag_select_group(*description_set_);
        if (stored_group)
            set_group(find_stored_group(*stored_group));
        else if (PhLayer* kept = diag_find_group(*description_set_, previous_group.toStdString()))
            set_group(kept);
        bind_entity_refs();
        descriptions_loaded_ = true;
        rebuild_memory_pages();
    } else if (stored_group) {
        // Nothing is bound after a read error, but the stored variant is kept for the next save.
        set_group(find_stored_group(*stored_group));
    }
    // Windows let go of the old elements before they can use them.
    announce_configuration_changed();
    return result;
}

void ZelDiagIf::restore_group(const QString& name)
{
    if (!description_set_ || !description_set_->workspace || name.isEmpty())
        return;
    select_group(find_stored_group(name));
}

PhLayer* ZelDiagIf::find_stored_group(const QString& name) const
{
    PhLayer* group = diag_find_group(*description_set_, name.toStdString());
    if (group)
        qCDebug(diag_files_log, "Restore group '%s'", group->name().c_str());
    else
        qCDebug(diag_files_log, "Group '%s' not found", qUtf8Printable(name));
    return group;
}

void ZelDiagIf::select_group(PhLayer* group)
{
    if (!description_set_)
        return;
    set_group(group);
    // The signals and pages of another variant have other addresses.
    unbind_signals();
    bind_entity_refs();
    descriptions_loaded_ = description_set_->workspace != nullptr;
    rebuild_memory_pages();
}

void ZelDiagIf::set_group(PhLayer* group)
{
    description_set_->group = group;
    description_set_->protocol.reset();
    description_set_->transport.reset();
    if (group) {
        for (PhProtocol* protocol : group->protocols) {
            if (diag_is_measurement_protocol(protocol->protocol_type)) {
                description_set_->protocol = protocol;
                break;
            }
        }
    }
}

int ZelDiagIf::bind_entity_refs()
{
    for (PhEntityRef* reference : *entity_refs_)
        reference->entity.reset();
    const PhLayer* group = selected_group();
    if (group) {
        for (PhEntity* entity : group->entities) {
            if (PhEntityRef* reference = entity_refs_->find(entity->name().view()))
                reference->entity = entity;
        }
        const PhProtocol* protocol = description_set_->protocol;
        const PhList<PhRaster>* rasters = protocol ? &protocol->rasters() : nullptr;
        for (PhEntityRef* reference : *entity_refs_)
            bind_signal(*reference, rasters);
    }

    std::vector<ZelSignal*> obsolete;
    for (ZelSignal* signal : signal_list()) {
        signal->set_owner(this);
        DiagSignal* diag = description_signal(signal);
        if (!diag)
            continue;
        if (diag->has_flag(ZelSignal::changed) && diag->has_flag(ZelSignal::defined | ZelSignal::created)) {
            diag->clear_flags(ZelSignal::changed | ZelSignal::created);
            update_address(*diag);
            if (notification())
                notification()->notify_signal_changed(name(), diag->name());
        } else if (!diag->is_defined()) {
            // A registration outlives the window row that made it: its consumer, and the interface's and the bus's
            // threads, use the signal until the measurement's end.
            const bool in_use = diag->use_count() > 0 || diag->registration();
            if (!in_use && !diag->has_flag(ZelSignal::placeholder))
                obsolete.push_back(diag);
            else if (in_use && notification())
                notification()->notify_signal_changed(name(), diag->name());
        }
    }
    for (const ZelSignal* signal : obsolete)
        signal_list().remove(signal);
    return 0;
}

void ZelDiagIf::bind_signal(PhEntityRef& reference, const PhList<PhRaster>* rasters)
{
    // The raster is looked up anew every time: after a reload the old file's raster must not stay.
    reference.raster.reset();
    if (rasters && reference.raster_name && !reference.raster_name->string_value().empty()) {
        const PhString& raster_name = reference.raster_name->string_value();
        reference.raster = rasters->find(raster_name.view());
        if (!reference.raster)
            log_warning_printf("Raster '%s' not found\n", raster_name.c_str());
    }

    PhEntity* entity = reference.entity;
    if (!is_measurable(entity))
        return;
    const QString signal_name = QString::fromUtf8(entity->name().c_str());
    ZelSignal* existing = signal_list().find(signal_name);
    DiagSignal* signal = nullptr;
    if (!existing) {
        auto created = std::make_unique<DiagSignal>(signal_name);
        created->set_flags(ZelSignal::created | ZelSignal::from_description | ZelSignal::defined);
        signal = created.get();
        signal_list().add(std::move(created));
    } else {
        signal = description_signal(existing);
        if (!signal)
            return;
        signal->set_flags(ZelSignal::changed | ZelSignal::defined);
        signal->clear_flags(ZelSignal::placeholder);
    }
    signal->set_owner(this);
    signal->set_entity_ref(&reference);
    signal->set_mode(reference.raster ? ZelSignalMode::event : ZelSignalMode::polling);
    signal->set_direction(ZelSignalDirection::input_output);
    signal->set_characteristic(ZelSignalCharacteristic::continuous);
    signal->set_rate(reference.rate ? reference.rate->to_int() : default_rate_ms);
    if (entity->lower_limit && entity->upper_limit) {
        signal->set_min(entity->lower_limit->to_double());
        signal->set_max(entity->upper_limit->to_double());
    }
    signal->set_value_type(value_type_of(*DiagValueCodec::value_coding(*entity)));
}

void ZelDiagIf::update_address(DiagSignal& signal)
{
    PhEntity* entity = signal.entity();
    if (!entity || entity->symbol_name.empty() || !entity->address)
        return;
    const ZelSymbolEntry* symbol = symbol_map_.find(QString::fromUtf8(entity->symbol_name.c_str()));
    const uint32_t old_address = uint32_t(entity->address->to_int());
    if (!symbol || symbol->address == old_address)
        return;
    log_info(tr("Updating address of signal '%1': Old address=%2, New adddress=%3.")
                 .arg(signal.name())
                 .arg(old_address, 8, 16, QChar('0'))
                 .arg(symbol->address, 8, 16, QChar('0')));
    entity->address->set_int(int32_t(symbol->address));
}

int ZelDiagIf::read_symbol_file()
{
    symbols_loaded_ = false;
    symbol_map_.clear();
    if (!is_readable(symbol_file_)) {
        log_info(tr("Unable to open symbol file '%1'.").arg(symbol_file_));
        return -1;
    }
    symbol_file_time_ = modification_time(symbol_file_);
    const QString lower = symbol_file_.toLower();
    if (lower.endsWith(".695")) {
        Ieee695Reader reader(symbol_file_.toStdString());
        if (const int result = reader.read()) {
            log_error(tr("IEEE file read error (%1)").arg(result));
            return result;
        }
        for (const Ieee695Variable& variable : reader.symbols()) {
            if (!variable.name.empty())
                symbol_map_.insert(QString::fromStdString(variable.name), variable.value);
        }
    } else if (lower.endsWith(".map")) {
        MapFileReader reader(symbol_file_.toStdString());
        if (const int result = reader.read()) {
            log_error(tr("Symbol file read error (%1)").arg(result));
            return result;
        }
        for (const MapFileReader::Symbol& symbol : reader.symbols()) {
            if (!symbol.name.empty())
                symbol_map_.insert(QString::fromStdString(symbol.name), uint32_t(symbol.address));
        }
    }
    for (ZelSignal* signal : signal_list()) {
        if (DiagSignal* diag = description_signal(signal); diag && diag->is_defined())
            update_address(*diag);
    }
    symbols_loaded_ = true;
    return 0;
}

int ZelDiagIf::rebuild_memory_pages()
{
    log_info(tr("Rebuild shadow memory pages"));
    shadow_image_.remove_all_pages();
    const PhLayer* group = selected_group();
    if (!group)
        return 0;
    for (const PhMemorySegment* segment : group->memory_segments) {
        if (!segment->address || !segment->size)
            continue;
        const uint32_t address = uint32_t(segment->address->to_int());
        qCDebug(diag_files_log, "Add page: name='%s', address=0x%08x", segment->name().c_str(), address);
        shadow_image_
            .add_page(QString::fromUtf8(segment->name().c_str()), page_type(segment->memory_type), address,
                      uint32_t(segment->size->to_int()))
            ->fill(0);
    }
    return 0;
}

int ZelDiagIf::check_files_changed()
{
    if (description_files_.empty())
        log_warning(tr("Description files should be assigned to DiagIf module"));
    for (DescriptionFile& file : description_files_) {
        if (file.path.isEmpty() || !file.modified.isValid())
            continue;
        const QDateTime now = modification_time(file.path);
        if (!now.isValid() || now <= file.modified)
            continue;
        const ZelReloadAnswer answer = ask_reload(
            tr("Description file '%1' has been altered on disk.\nDo you want to reload ?").arg(file.path), tr("Yes"));
        if (answer == ZelReloadAnswer::cancel)
            return check_cancelled;
        if (answer == ZelReloadAnswer::yes) {
            if (const int result = load_description_files())
                return result;
            break;
        }
        file.modified = now;
    }
    if (!symbol_file_.isEmpty()) {
        int result = 0;
        const QDateTime now = modification_time(symbol_file_);
        if (symbols_loaded_ && symbol_file_time_.isValid()) {
            if (now.isValid() && now > symbol_file_time_) {
                const ZelReloadAnswer answer = ask_reload(
                    "Symbol file '" + symbol_file_ + "' has been altered on disk.\nDo you want to reload ?", "YES");
                if (answer == ZelReloadAnswer::cancel)
                    return check_cancelled;
                if (answer == ZelReloadAnswer::yes)
                    result = read_symbol_file();
                else
                    symbol_file_time_ = now;
            }
        } else {
            result = read_symbol_file();
        }
        if (!symbols_loaded_)
            return -1;
        if (result)
            return result;
    }
    return ZelSignalIf::check_files_changed();
}
