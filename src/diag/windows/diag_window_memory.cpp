// The tabs "Memory", "Files" and "Upload": the interface's memory image as pages, the flash containers read into it
// and the pages chosen for an upload.

#include "base/flash_container.h"
#include "base/memory_image.h"
#include "base/relative_path.h"
#include "diag/diag_if.h"
#include "diag/windows/diag_description_text.h"
#include "diag/windows/diag_icons.h"
#include "diag/windows/diag_value_item.h"
#include "diag/windows/diag_window.h"
#include "diag/windows/tree_rows.h"
#include "widgets/combo_select.h"
#include "widgets/hex_edit.h"
#include "widgets/prompts.h"

#include <QComboBox>
#include <QFile>
#include <QLoggingCategory>
#include <QTreeWidget>

Q_DECLARE_LOGGING_CATEGORY(diag_window_log)

namespace {

enum FileColumn { file_name, file_type, file_page, file_start, file_length };
enum UploadColumn { upload_page, upload_type, upload_start_column, upload_size, upload_file_name, upload_progress };

QString hex_address(uint32_t value)
{
    return QString::number(value, 16) + QLatin1Char('H');
}

QString utf8(const PhString& text)
{
    return QString::fromUtf8(text.view().data(), int(text.length()));
}

/// A row of the objects list.
class DiagObjectItem : public QTreeWidgetItem {
public:
    DiagObjectItem(QTreeWidgetItem* parent, PhEntity& entity) : QTreeWidgetItem(parent), entity(&entity)
    {
        setIcon(0, diag_icon(DiagIcon::value));
        setText(0, utf8(entity.name()));
        setText(1, diag_entity_address(entity));
        setText(2, entity.coding ? QString::number(entity.coding->bit_length) : QString());
        setText(3, diag_entity_type(entity));
        setText(4, utf8(entity.text()));
        for (const int column : {1, 2, 3})
            setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }

    PhRef<PhEntity> entity;
};

} // namespace

// ---- Memory

void ZelDiagWindow::update_memory_pages()
{
    form_.cb_mem_page->clear();
    form_.he_mem_buffer->set_page(nullptr);
    const MemoryImage* memory = image();
    if (!memory)
        return;
    for (const auto& page : memory->pages())
        form_.cb_mem_page->addItem(page->name());
    form_.he_mem_buffer->set_page(memory->first_page());
}

void ZelDiagWindow::select_page(const QString& name)
{
    const MemoryImage* memory = image();
    form_.he_mem_buffer->set_page(memory ? memory->find_page_by_name(name) : nullptr);
    form_.he_mem_buffer->setFocus();
}

void ZelDiagWindow::build_entities_view()
{
    QTreeWidget& view = *form_.lv_entities;
    view.clear();
    if (!dif_) {
        qCDebug(diag_window_log, "build_entities_view (): 'dif' missing");
        return;
    }
    PhLayer* group = dif_->selected_group();
    if (!group) {
        qCDebug(diag_window_log, "build_entities_view (): 'ph_group' missing");
        return;
    }
    if (!group->entities.exists()) {
        qCDebug(diag_window_log, "build_entities_view (): 'ph_entities' missing");
        return;
    }
    view.setUpdatesEnabled(false);
    auto* root = new QTreeWidgetItem(&view, {tr("Measurements")});
    root->setIcon(0, diag_icon(DiagIcon::value));
    QList<QTreeWidgetItem*> rows;
    rows.reserve(group->entities.count());
    for (PhEntity* entity : group->entities)
        rows.append(new DiagObjectItem(nullptr, *entity));
    root->addChildren(rows);
    root->setExpanded(true);
    view.resizeColumnToContents(0);
    view.setUpdatesEnabled(true);
}

void ZelDiagWindow::entity_selection_changed(QTreeWidgetItem* row)
{
    const auto* item = dynamic_cast<const DiagObjectItem*>(row);
    const MemoryImage* memory = image();
    if (!item || !memory || !item->entity->address)
        return;
    const auto address = uint32_t(item->entity->address->to_int());
    const auto page = memory->find_page(address);
    if (!page)
        return;
    // A characteristic's size is its record layout's; whatever it is, at least the first byte is chosen.
    const int size = std::max(diag_byte_size(diag_storage_coding(*item->entity)), 1);
    form_.he_mem_buffer->set_page(page);
    combo_select_text(form_.cb_mem_page, page->name());
    form_.he_mem_buffer->selection_set(
        address, uint32_t(std::min<uint64_t>(uint64_t(address) + size - 1, page->end_address() - 1)));
    form_.he_mem_buffer->selection_ensure_visible();
}

// ---- Files

void ZelDiagWindow::add_files()
{
    const QStringList names =
        user_prompts().pick_files(this, {.mode = FilePrompt::Mode::open_files,
                                         .title = tr("Select Memory Files"),
                                         .filter = tr("Flash Container (*.FCT *.fct);;All files (*)")});
    for (const QString& name : names) {
        if (!QFile(name).open(QFile::ReadOnly)) {
            show_critical(this, tr("Error"), tr("Unable to open file '%1'.").arg(name));
            continue;
        }
        if (const QString path = relative_to_current_directory(name); !path.isEmpty())
            add_file(path);
    }
}

void ZelDiagWindow::add_file(const QString& name)
{
    auto* row = new QTreeWidgetItem(form_.lv_files, {name, QStringLiteral("FCT")});
    row->setTextAlignment(file_start, Qt::AlignRight | Qt::AlignVCenter);
    row->setTextAlignment(file_length, Qt::AlignRight | Qt::AlignVCenter);
    load_file(name);
    for (const int column : {file_name, file_page})
        form_.lv_files->resizeColumnToContents(column);
    state_changed();
}

void ZelDiagWindow::load_file(const QString& name)
{
    MemoryImage* memory = image();
    if (!memory)
        return;
    FlashContainerInfo info;
    const int result = flash_container_read(name, memory, &info);
    qCDebug(diag_window_log, "flash_container_read () -> %d", result);
    QTreeWidgetItem* row = find_file_row(name);
    if (!row)
        return;
    if (result != 0) {
        // A container that could not be read must not look as if it had been loaded.
        for (const int column : {file_page, file_start, file_length})
            row->setText(column, QString());
        dif_->log_error(tr("Unable to read the flash container '%1'.").arg(name));
        return;
    }
    const auto page = memory->find_page(info.start_address);
    row->setText(file_page, page ? page->name() : tr("NO MEMORY AVAILABLE"));
    row->setText(file_start, hex_address(info.start_address));
    row->setText(file_length, hex_address(info.length));
    form_.he_mem_buffer->viewport()->update();
}

QTreeWidgetItem* ZelDiagWindow::find_file_row(const QString& name) const
{
    for (QTreeWidgetItem* row : top_level_rows(*form_.lv_files)) {
        if (row->text(file_name) == name)
            return row;
    }
    return nullptr;
}

void ZelDiagWindow::reload_files()
{
    QStringList names;
    for (const QTreeWidgetItem* row : top_level_rows(*form_.lv_files))
        names.append(row->text(file_name));
    for (const QString& name : names)
        load_file(name);
}

void ZelDiagWindow::remove_selected_files()
{
    for (QTreeWidgetItem* row : top_level_rows(*form_.lv_files)) {
        if (row->isSelected())
            delete row;
    }
    state_changed();
}

// ---- Upload

void ZelDiagWindow::update_upload_row(QTreeWidgetItem& row, const NamedMemoryPage& page)
{
    row.setText(upload_page, page.name());
    row.setText(upload_type, QString::fromLatin1(memory_segment_type_name(page.segment_type)));
    row.setText(upload_start_column, hex_address(page.start_address()));
    row.setText(upload_size, hex_address(page.length()));
}

void ZelDiagWindow::update_upload_list()
{
    const QSignalBlocker quiet(form_.lv_upload_pages);
    const MemoryImage* memory = image();
    std::vector<MemoryImage::Page> pages = memory ? memory->pages() : std::vector<MemoryImage::Page>();
    std::vector<QTreeWidgetItem*> orphans;
    for (QTreeWidgetItem* row : top_level_rows(*form_.lv_upload_pages)) {
        const auto page = std::ranges::find_if(pages, [&](const auto& page) { return page->name() == row->text(0); });
        if (page == pages.end()) {
            orphans.push_back(row);
            continue;
        }
        update_upload_row(*row, **page);
        pages.erase(page);
    }
    qDeleteAll(orphans);
    for (const auto& page : pages) {
        auto* row = new QTreeWidgetItem(form_.lv_upload_pages);
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        row->setCheckState(0, Qt::Unchecked);
        for (const int column : {upload_start_column, upload_size})
            row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        update_upload_row(*row, *page);
    }
    form_.lv_upload_pages->resizeColumnToContents(upload_page);
    form_.lv_upload_pages->resizeColumnToContents(upload_type);
    state_changed();
}

void ZelDiagWindow::upload_set_page_property(const QString& page_name, bool active, const QString& file_name)
{
    for (QTreeWidgetItem* row : top_level_rows(*form_.lv_upload_pages)) {
        if (row->text(upload_page) != page_name)
            continue;
        row->setText(upload_file_name, file_name);
        row->setCheckState(0, active ? Qt::Checked : Qt::Unchecked);
    }
    state_changed();
}

void ZelDiagWindow::upload_change_filename()
{
    if (QTreeWidgetItem* row = form_.lv_upload_pages->currentItem())
        form_.lv_upload_pages->editItem(row, upload_file_name);
}

void ZelDiagWindow::upload_start()
{
    MemoryImage* memory = image();
    if (!dif_ || dif_->is_upload_active() || !memory)
        return;
    for (const auto& page : memory->pages())
        page->selected = false;
    for (const QTreeWidgetItem* row : top_level_rows(*form_.lv_upload_pages)) {
        if (const auto page = memory->find_page_by_name(row->text(upload_page));
            page && row->checkState(0) == Qt::Checked)
            page->selected = true;
    }
    dif_->start_upload();
    state_changed();
}

void ZelDiagWindow::upload_cancel()
{
    if (dif_)
        dif_->cancel_upload();
    state_changed();
}
