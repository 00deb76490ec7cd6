// The description set, the lists of the "Variants", "Signal Selection" and "Memory Pages" tabs, and the translation of
// the entity selection into references.

#include "diag/dialogs/dialog_diag_if_settings.h"

#include "diag/diag_value_codec.h"
#include "diag/dialogs/signal_settings_table.h"
#include "ecudesc/model/enums.h"
#include "ui_dialog_diag_if_settings.h"

#include <QLoggingCategory>
#include <QTimerEvent>

#include <unordered_set>

namespace {

Q_LOGGING_CATEGORY(diag_settings_log, "zel.diag.settings", QtWarningMsg)

constexpr int filter_delay_ms = 1000;
constexpr int new_reference_rate_ms = 1000;

enum EntityColumn { entity_name, entity_address, entity_size, entity_type, entity_description };

/// An item of the variant tree.
class DiagGroupItem : public QTreeWidgetItem {
public:
    explicit DiagGroupItem(PhLayer& layer)
        : QTreeWidgetItem(QStringList{QString::fromUtf8(layer.name().c_str()), ph_layer_type_text(layer.layer_type)}),
          layer(&layer)
    {
    }

    PhRef<PhLayer> layer;
};

/// An item of the entity list, for an entity of the group or for a reference that names none.
class DiagEntityItem : public QTreeWidgetItem {
public:
    DiagEntityItem(const QStringList& texts, PhEntity* entity) : QTreeWidgetItem(texts), entity(entity) {}

    PhRef<PhEntity> entity;
};

QString hex(uint32_t value)
{
    return QString::number(value, 16);
}

QString hex(const PhProperty* property)
{
    return property ? hex(uint32_t(property->to_int())) + "H  " : QString();
}

const char* byte_order_text(PhByteOrder order)
{
    switch (order) {
    case PhByteOrder::big_endian: return "BE";
    case PhByteOrder::little_endian: return "LE";
    default: return "";
    }
}

QStringList entity_texts(const PhEntity& entity)
{
    QString address;
    if (entity.address) {
        address = hex(uint32_t(entity.address->to_int()));
        if (entity.address_extension)
            address = hex(uint32_t(entity.address_extension->to_int())) + '.' + address;
    }
    QString size;
    QString type;
    if (const PhCoding* coding = DiagValueCodec::value_coding(entity)) {
        size = QString::number(coding->bit_length);
        type = QString(ph_base_type_short_text(coding->base_type)) + '/' + byte_order_text(entity.byte_order);
    }
    return {QString::fromUtf8(entity.name().c_str()), address, size, type, QString::fromUtf8(entity.text().c_str())};
}

bool is_listed(const PhEntity& entity)
{
    return entity.entity_type == PhEntityType::measurement || entity.entity_type == PhEntityType::value;
}

PhProtocol* measurement_protocol(const PhLayer* group)
{
    if (group) {
        for (PhProtocol* protocol : group->protocols) {
            if (diag_is_measurement_protocol(protocol->protocol_type))
                return protocol;
        }
    }
    return nullptr;
}

} // namespace

const DiagDescriptionSet* ZelDialogDiagIfSettings::description_set() const
{
    return own_set_ ? own_set_.get() : interface_set_;
}

const PhProtocol* ZelDialogDiagIfSettings::protocol() const
{
    if (own_set_)
        return own_set_->protocol;
    if (interface_set_ && group_ == interface_set_->group)
        return interface_set_->protocol;
    return measurement_protocol(group_);
}

const PhList<PhEntityRef>* ZelDialogDiagIfSettings::entity_ref_list()
{
    if (entity_selection_dirty_)
        apply_entity_selection();
    return own_refs_ ? own_refs_.get() : interface_refs_;
}

// Switching tabs

void ZelDialogDiagIfSettings::current_tab_changed(int index)
{
    if (index == current_page_)
        return;
    QWidget* page = form_->tab_main->widget(index);
    if (page != form_->tab_global) {
        if (db_file_list_changed_)
            create_own_ws();
        if (page == form_->tab_variants) {
            fill_group_list();
        } else if (page == form_->tab_signal_selection) {
            fill_entity_list();
        } else if (page == form_->tab_memory) {
            fill_memory_list();
        } else if (page == form_->tab_signal_settings) {
            if (entity_selection_dirty_) {
                table_signal_settings_->clear();
                apply_entity_selection();
            }
            fill_signal_settings();
        }
    }
    current_page_ = index;
}

// The description set

void ZelDialogDiagIfSettings::clear_ws()
{
    qCDebug(diag_settings_log, "clear_ws ()");
    own_set_.reset();
    interface_set_ = nullptr;
}

void ZelDialogDiagIfSettings::create_own_ws()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The variant that the user chose stays chosen when the new files still have it.
    const std::string previous_group = group_ ? group_->name().str() : std::string();
    clear_ws();
    qCDebug(diag_settings_log, "create_own_ws ()");
    if (interface_ && settings_form_description_file_count() > 0) {
        auto set = std::make_shared<DiagDescriptionSet>();
        set->workspace = ph_new<PhWorkspace>();
        set->workspace->log_listener = interface_->reader_log();
        for (int index = 0; index < settings_form_description_file_count(); ++index) {
            if (interface_->read_description_file(*set, settings_form_description_file(index)) != 0)
                break;
        }
        set->workspace->resolve();
        diag_select_group(*set);
        if (PhLayer* kept = diag_find_group(*set, previous_group)) {
            set->group = kept;
            set->protocol = measurement_protocol(kept);
        }
        own_set_ = std::move(set);
    }
    group_ = own_set_ ? own_set_->group.get() : nullptr;
    if (!own_refs_)
        create_own_ref_list();
    // The selection still shows the old files' entities; the references then take those of the new files.
    if (entity_selection_dirty_)
        apply_entity_selection();
    qCDebug(diag_settings_log, "try attach entities (ws=%p)", static_cast<const void*>(own_set_.get()));
    if (own_set_)
        qCDebug(diag_settings_log, "try attach entities (ws=%p,%p)", static_cast<const void*>(own_set_.get()),
                static_cast<const void*>(own_set_->protocol.get()));
    attach_entities();
    clear_lists();
    db_file_list_changed_ = false;
    QGuiApplication::restoreOverrideCursor();
}

void ZelDialogDiagIfSettings::create_own_ref_list()
{
    qCDebug(diag_settings_log, "create_own_ref_list ()");
    auto copy = std::make_shared<PhList<PhEntityRef>>();
    copy->create();
    copy->build_name_index();
    if (const PhList<PhEntityRef>* current = own_refs_ ? own_refs_.get() : interface_refs_) {
        for (const PhEntityRef* reference : *current)
            copy->append(PhEntityRef::create_from(*reference));
    }
    clear_ref_list();
    own_refs_ = std::move(copy);
}

void ZelDialogDiagIfSettings::clear_ref_list()
{
    qCDebug(diag_settings_log, "clear_ref_list ()");
    own_refs_.reset();
}

/// Links every reference to the entity of its name in the group, or to none.
void ZelDialogDiagIfSettings::attach_entities()
{
    if (!own_refs_)
        return;
    for (PhEntityRef* reference : *own_refs_)
        reference->entity.reset();
    if (!group_)
        return;
    for (PhEntity* entity : group_->entities) {
        if (PhEntityRef* reference = own_refs_->find(entity->name().view()))
            reference->entity = entity;
    }
}

void ZelDialogDiagIfSettings::clear_lists()
{
    form_->lv_entities->clear();
    form_->lv_groups->clear();
    form_->lv_memory_list->clear();
    table_signal_settings_->clear();
}

// Variants

void ZelDialogDiagIfSettings::fill_group_list()
{
    QTreeWidget& tree = *form_->lv_groups;
    const DiagDescriptionSet* set = description_set();
    if (tree.topLevelItemCount() > 0 || !set || !set->workspace)
        return;
    const QSignalBlocker blocker(tree);
    for (PhLayer* layer : set->workspace->layers) {
        auto* item = new DiagGroupItem(*layer);
        tree.addTopLevelItem(item);
        item->setSelected(layer == group_);
        add_group_children(item, *layer);
    }
    if (!tree.selectedItems().isEmpty())
        tree.scrollToItem(tree.selectedItems().first());
}

void ZelDialogDiagIfSettings::add_group_children(QTreeWidgetItem* item, const PhLayer& layer)
{
    for (PhLayer* child_layer : layer.children()) {
        auto* child = new DiagGroupItem(*child_layer);
        item->addChild(child);
        if (child_layer == group_) {
            child->setSelected(true);
            child->setExpanded(true);
        }
        add_group_children(child, *child_layer);
        // The whole path down to the chosen group is open.
        if (child->isExpanded())
            item->setExpanded(true);
    }
}

void ZelDialogDiagIfSettings::group_selection_changed()
{
    const auto selected = form_->lv_groups->selectedItems();
    if (selected.isEmpty() || !description_set())
        return;
    PhLayer* layer = static_cast<DiagGroupItem*>(selected.first())->layer;
    if (layer == group_)
        return;
    // The selection of the old variant becomes references first, so that it survives the change.
    if (entity_selection_dirty_)
        apply_entity_selection();
    group_ = layer;
    if (own_set_) {
        own_set_->group = layer;
        own_set_->protocol = measurement_protocol(layer);
    }
    if (!own_refs_)
        create_own_ref_list();
    attach_entities();
    form_->lv_entities->clear();
    form_->lv_memory_list->clear();
    table_signal_settings_->clear();
    fill_memory_list();
}

// Memory pages

void ZelDialogDiagIfSettings::fill_memory_list()
{
    QTreeWidget& list = *form_->lv_memory_list;
    if (list.topLevelItemCount() > 0)
        return;
    for (const int column : {1, 2})
        list.headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    if (!group_)
        return;
    for (const PhMemorySegment* segment : group_->memory_segments) {
        auto* item = new QTreeWidgetItem(
            QStringList{QString::fromUtf8(segment->name().c_str()), hex(segment->address), hex(segment->size),
                        QString("%1/%2/%3")
                            .arg(ph_memory_type_text(segment->memory_type), ph_segment_type_text(segment->segment_type),
                                 ph_attribute_text(segment->attribute))});
        for (const int column : {1, 2})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        list.addTopLevelItem(item);
    }
}

// Entities

void ZelDialogDiagIfSettings::fill_entity_list()
{
    QTreeWidget& tree = *form_->lv_entities;
    if (tree.topLevelItemCount() > 0)
        return;
    const PhList<PhEntityRef>* references = own_refs_ ? own_refs_.get() : interface_refs_;
    tree.setUpdatesEnabled(false);
    // Selecting while filling is no change of the user's.
    const QSignalBlocker blocker(tree);
    tree.setSortingEnabled(false);
    for (const int column : {entity_address, entity_size, entity_type})
        tree.headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);

    auto* root = new QTreeWidgetItem(QStringList(tr("Measurements")));
    root->setIcon(0, entity_icon_);
    tree.addTopLevelItem(root);

    // Unresolved references stand first, the last of them topmost, then the group's entities in its order.
    QList<QTreeWidgetItem*> items;
    std::vector<bool> selected;
    if (references) {
        for (const PhEntityRef* reference : *references) {
            if (reference->entity)
                continue;
            auto* item = new DiagEntityItem(QStringList(QString::fromUtf8(reference->name().c_str())), nullptr);
            item->setIcon(0, unresolved_icon_);
            items.prepend(item);
        }
    }
    selected.assign(std::size_t(items.size()), true);
    if (group_) {
        for (PhEntity* entity : group_->entities) {
            if (!is_listed(*entity))
                continue;
            auto* item = new DiagEntityItem(entity_texts(*entity), entity);
            item->setIcon(0, entity_icon_);
            for (const int column : {entity_address, entity_size, entity_type})
                item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
            items.append(item);
            selected.push_back(references && references->find(entity->name().view()));
        }
    }
    root->addChildren(items);
    root->setExpanded(true);

    // One selection of ranges: selecting 50,000 items one by one would take minutes.
    QItemSelection selection;
    const QModelIndex root_index = tree.model()->index(0, 0);
    const int last_column = tree.columnCount() - 1;
    for (std::size_t first = 0; first < selected.size();) {
        if (!selected[first]) {
            ++first;
            continue;
        }
        std::size_t last = first;
        while (last + 1 < selected.size() && selected[last + 1])
            ++last;
        selection.select(tree.model()->index(int(first), 0, root_index),
                         tree.model()->index(int(last), last_column, root_index));
        first = last + 1;
    }
    tree.selectionModel()->select(selection, QItemSelectionModel::Select);
    tree.setUpdatesEnabled(true);
}

void ZelDialogDiagIfSettings::entity_selection_changed()
{
    entity_ref_list_modified_ = true;
    entity_selection_dirty_ = true;
}

void ZelDialogDiagIfSettings::filter_text_changed()
{
    if (filter_timer_ != 0)
        killTimer(filter_timer_);
    filter_timer_ = startTimer(filter_delay_ms);
}

void ZelDialogDiagIfSettings::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != filter_timer_ || filter_timer_ == 0) {
        QDialog::timerEvent(event);
        return;
    }
    killTimer(filter_timer_);
    filter_timer_ = 0;
    apply_filter_text();
}

void ZelDialogDiagIfSettings::set_entities_hidden(const std::function<bool(int row)>& hidden)
{
    QTreeWidget& tree = *form_->lv_entities;
    QTreeWidgetItem* root = tree.topLevelItem(0);
    if (!root)
        return;
    tree.setUpdatesEnabled(false);
    // By index: an item would look for its own row among 50,000 each time.
    const QModelIndex root_index = tree.model()->index(0, 0);
    for (int row = 0; row < root->childCount(); ++row) {
        const bool hide = hidden(row);
        if (tree.isRowHidden(row, root_index) != hide)
            tree.setRowHidden(row, root_index, hide);
    }
    tree.setUpdatesEnabled(true);
}

void ZelDialogDiagIfSettings::apply_filter_text()
{
    const QString filter = form_->le_filter->text();
    QTreeWidgetItem* root = form_->lv_entities->topLevelItem(0);
    set_entities_hidden([&](int row) {
        const QTreeWidgetItem* item = root->child(row);
        return !filter.isEmpty() && !item->text(entity_name).contains(filter, Qt::CaseSensitive) &&
               !item->text(entity_description).contains(filter, Qt::CaseSensitive);
    });
}

void ZelDialogDiagIfSettings::show_all_entities()
{
    {
        const QSignalBlocker blocker(form_->le_filter);
        form_->le_filter->clear();
    }
    if (QTreeWidgetItem* root = form_->lv_entities->topLevelItem(0))
        root->setHidden(false);
    set_entities_hidden([](int) { return false; });
}

void ZelDialogDiagIfSettings::show_selected_entities()
{
    {
        const QSignalBlocker blocker(form_->le_filter);
        form_->le_filter->clear();
    }
    QTreeWidgetItem* root = form_->lv_entities->topLevelItem(0);
    set_entities_hidden([&](int row) { return !root->child(row)->isSelected(); });
}

void ZelDialogDiagIfSettings::apply_entity_selection()
{
    entity_selection_dirty_ = false;
    QTreeWidget& tree = *form_->lv_entities;
    QTreeWidgetItem* root = tree.topLevelItem(0);
    if (!root)
        return;
    if (!own_refs_)
        create_own_ref_list();

    // The ranges of the selection hold hidden rows too, which a filter must not deselect.
    std::vector<bool> selected(std::size_t(root->childCount()), false);
    const QModelIndex root_index = tree.model()->index(0, 0);
    for (const QItemSelectionRange& range : tree.selectionModel()->selection()) {
        if (range.parent() != root_index)
            continue;
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected[std::size_t(row)] = true;
    }

    // Only a listed entity can be deselected: a reference to one that the list does not show, such as a curve,
    // stays.
    std::unordered_set<const PhEntityRef*> deselected;
    for (std::size_t row = 0; row < selected.size(); ++row) {
        auto* item = static_cast<DiagEntityItem*>(root->child(int(row)));
        const std::string name = item->text(entity_name).toStdString();
        PhEntityRef* reference = own_refs_->find(name);
        if (!selected[row]) {
            if (reference)
                deselected.insert(reference);
        } else if (!reference) {
            reference = &own_refs_->append_new();
            reference->set_name(name);
            reference->rate = ph_int(new_reference_rate_ms);
            reference->entity = item->entity;
        }
    }
    for (auto position = own_refs_->begin(); position != own_refs_->end();) {
        if (deselected.contains(*position))
            position = own_refs_->erase(position);
        else
            ++position;
    }
    apply_signal_settings();
}
