#include "diag/windows/diag_window.h"

#include "config/config_group.h"
#include "core/data_window/data_window_type.h"
#include "core/data_window/tool_bar.h"
#include "diag/diag_if.h"
#include "diag/windows/diag_value_item.h"
#include "diag/windows/tree_rows.h"
#include "diag/windows/window_menu.h"
#include "interfaces/dialogs/signal_select.h"
#include "interfaces/signal_list.h"
#include "widgets/hex_edit.h"
#include "widgets/prompts.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

Q_LOGGING_CATEGORY(diag_window_log, "zel.diag.window", QtWarningMsg)

namespace {

constexpr char window_type[] = "DiagWindow";
constexpr int update_rate_ms = 250;
constexpr QRect initial_geometry(50, 50, 649, 229);
constexpr int even_share = 1000;

ZelDiagIf* as_diag(ZelSignalIf* interface)
{
    return interface && interface->type_name() == ZelDiagIf::type_key ? static_cast<ZelDiagIf*>(interface) : nullptr;
}

QString owner_name(const ZelSignal& signal)
{
    return signal.owner() ? signal.owner()->name() : QString();
}

/// Rows in display order, children after their parent.
void collect_rows(QTreeWidgetItem* parent, std::vector<QTreeWidgetItem*>& rows)
{
    for (int index = 0; index < parent->childCount(); ++index) {
        rows.push_back(parent->child(index));
        collect_rows(parent->child(index), rows);
    }
}

std::vector<QTreeWidgetItem*> all_rows(const QTreeWidget& view)
{
    std::vector<QTreeWidgetItem*> rows;
    collect_rows(view.invisibleRootItem(), rows);
    return rows;
}

} // namespace

ZelDiagWindow::ZelDiagWindow(QWidget* parent)
    : ZelDataWindow(window_type, parent), interface_combo_(new QComboBox(this)), choice_(*interface_combo_)
{
    set_help_id("DiagWindow");
    set_update_rate(update_rate_ms);
    QWidget* form = build_form();
    connect_form();

    interface_combo_->setObjectName("interface_combo");
    interface_combo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    toolbar().add_widget(interface_combo_, tr("<p><h3>Select DiagIf Interface</h3>Allows you to select the diagnostic "
                                              "interface from which memory contents should be displayed.</p>"));
    connect(interface_combo_, qOverload<int>(&QComboBox::activated), this, &ZelDiagWindow::combo_selection_changed);
    toolbar().add_separator();
    create_standard_buttons();
    set_main_widget(form);

    for (ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        if (ZelDiagIf* diag = as_diag(interface)) {
            set_dif(diag);
            break;
        }
    }
    // The buttons beside the lists need more than the height the window starts with elsewhere.
    setGeometry(QRect(initial_geometry.topLeft(), initial_geometry.size().expandedTo(sizeHint())));
    build_services_view();
    state_changed();
    update_source_list();
    update_upload_list();
    // Any equal sizes share the width evenly, whatever it turns out to be.
    form_.splitter_services->setSizes({even_share, even_share});
    open_on_first_tab_with_content();
}

ZelDiagWindow::~ZelDiagWindow()
{
    // The rows give their uses of the signals back while the interfaces are still there.
    form_.lv_values->clear();
}

MemoryImage* ZelDiagWindow::image() const
{
    return dif_ ? dif_->memory_image() : nullptr;
}

// ---- The interface

void ZelDiagWindow::update_source_list(const QString& leaving)
{
    choice_.fill([](ZelSignalIf& interface) { return as_diag(&interface) != nullptr; }, dif_, leaving);
    state_changed();
}

void ZelDiagWindow::set_dif(ZelDiagIf* interface)
{
    if (interface == dif_)
        return;
    dif_ = interface;
    if (dif_)
        choice_.select(*dif_);
    for (QTreeWidgetItem* row : top_level_rows(*form_.lv_files))
        row->setText(2, tr("NO MEMORY AVAILABLE"));
    clear_values();
    update_upload_list();
    build_services_view();
    build_entities_view();
    update_memory_pages();
    state_changed();
}

void ZelDiagWindow::combo_selection_changed(int index)
{
    set_dif(as_diag(choice_.at(index)));
}

void ZelDiagWindow::add_interface(const QString& interface_name)
{
    if (!dif_) {
        if (ZelDiagIf* diag = as_diag(ZelSignalIf::find_by_name(interface_name)))
            set_dif(diag);
    }
    update_source_list();
}

void ZelDiagWindow::remove_interface(const QString& interface_name)
{
    if (dif_ && dif_->name() == interface_name)
        set_dif(nullptr);
    delete_value_rows([&](const DiagValueItem& row) { return owner_name(row.signal()) == interface_name; });
    ZelDataWindow::remove_interface(interface_name);
    update_source_list(interface_name);
}

void ZelDiagWindow::interface_configuration_changed(const QString& interface_name)
{
    for (DiagValueItem* row : value_rows()) {
        if (owner_name(row->signal()) == interface_name)
            row->revalidate();
    }
    build_services_view();
    build_entities_view();
    update_memory_pages();
    update_source_list();
    update_upload_list();
}

void ZelDiagWindow::show_sd_diag_configuration()
{
    // The dialog replaces descriptions, pages and script, which a running measurement uses.
    if (dif_ && !is_running())
        dif_->configure();
}

// ---- Values

std::vector<DiagValueItem*> ZelDiagWindow::value_rows() const
{
    std::vector<DiagValueItem*> rows;
    for (QTreeWidgetItem* row : top_level_rows(*form_.lv_values))
        rows.push_back(static_cast<DiagValueItem*>(row));
    return rows;
}

void ZelDiagWindow::clear_values()
{
    form_.lv_values->clear();
}

void ZelDiagWindow::delete_value_rows(const std::function<bool(const DiagValueItem&)>& doomed)
{
    // A consumer that the interface holds stays alive until the measurement stops, and a row only goes with it.
    for (DiagValueItem* row : value_rows()) {
        if (doomed(*row))
            delete row;
    }
}

void ZelDiagWindow::open_signal_dialog()
{
    if (!dif_)
        return;
    ZelSignalFilter filter;
    filter.interface = dif_;
    zel_signal_select_open(this, false, filter)->show();
}

ZelSignalDisplayEntry* ZelDiagWindow::insert_signal(const QString& /*interface_name*/, const QString& signal_name)
{
    if (!dif_)
        return nullptr;
    ZelSignal* signal = dif_->signal_list().find(signal_name);
    constexpr uint32_t required = ZelSignal::defined | ZelSignal::from_description;
    if (!signal || (signal->flags() & required) != required)
        return nullptr;
    auto* row = new DiagValueItem(*signal);
    form_.lv_values->addTopLevelItem(row);
    row->show_signal();
    update_signals();
    // The name, address and size of a row stay as they are: fitted, they leave the room to the values and bytes.
    for (const int column : {DiagValueItem::name, DiagValueItem::address, DiagValueItem::size})
        form_.lv_values->resizeColumnToContents(column);
    return nullptr;
}

void ZelDiagWindow::signal_changed(const QString& interface_name, const QString& signal_name)
{
    for (DiagValueItem* row : value_rows()) {
        if (row->signal().name() != signal_name || owner_name(row->signal()) != interface_name)
            continue;
        qCDebug(diag_window_log, "signal changed: name=%s, valid=%d", qUtf8Printable(signal_name),
                int(row->signal().is_defined()));
        row->revalidate();
        row->show_signal();
    }
}

void ZelDiagWindow::startup()
{
    for (DiagValueItem* row : value_rows()) {
        ZelSignalIf* owner = row->signal().owner();
        if (!owner)
            continue;
        const int result =
            owner->register_signal_consumer(std::static_pointer_cast<ZelSignalConsumer>(row->consumer()));
        qCDebug(diag_window_log, "register db signal: name=%s, mode=%d, flags=%08x -> %d",
                qUtf8Printable(row->signal().name()), int(row->signal().mode()), row->signal().flags(), result);
    }
    ZelDataWindow::startup();
}

void ZelDiagWindow::update_signals()
{
    const MemoryImage* memory = image();
    if (is_paused() || !memory)
        return;
    if (is_running()) {
        for (DiagValueItem* row : value_rows()) {
            row->show_signal();
            row->refresh(*memory, true);
        }
        return;
    }
    for (QTreeWidgetItem* item : all_rows(*form_.lv_values)) {
        auto* row = static_cast<DiagValueItem*>(item);
        row->show_signal();
        row->refresh(*memory, false);
    }
}

void ZelDiagWindow::remove_selected_values()
{
    delete_value_rows([](const DiagValueItem& row) { return row.isSelected(); });
    state_changed();
}

void ZelDiagWindow::reorder_values(const std::vector<int>& order)
{
    QTreeWidget& view = *form_.lv_values;
    std::vector<QTreeWidgetItem*> rows = top_level_rows(view);
    std::vector<bool> selected;
    for (QTreeWidgetItem* row : rows)
        selected.push_back(row->isSelected());
    while (view.topLevelItemCount() > 0)
        view.takeTopLevelItem(0);
    for (const int from : order)
        view.addTopLevelItem(rows[std::size_t(from)]);
    for (std::size_t at = 0; at < rows.size(); ++at)
        rows[at]->setSelected(selected[at]);
}

void ZelDiagWindow::move_selected_values_up()
{
    const auto rows = top_level_rows(*form_.lv_values);
    if (rows.size() < 2 || rows.front()->isSelected())
        return;
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    QTreeWidgetItem* first_moved = nullptr;
    for (std::size_t at = 1; at < order.size(); ++at) {
        if (rows[std::size_t(order[at])]->isSelected() && !rows[std::size_t(order[at - 1])]->isSelected()) {
            std::swap(order[at - 1], order[at]);
            if (!first_moved)
                first_moved = rows[std::size_t(order[at - 1])];
        }
    }
    reorder_values(order);
    if (first_moved)
        form_.lv_values->scrollToItem(first_moved);
    state_changed();
}

void ZelDiagWindow::move_selected_values_down()
{
    const auto rows = top_level_rows(*form_.lv_values);
    if (rows.size() < 2 || rows.back()->isSelected())
        return;
    std::vector<int> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    QTreeWidgetItem* first_moved = nullptr;
    for (std::size_t at = order.size() - 1; at-- > 0;) {
        if (rows[std::size_t(order[at])]->isSelected() && !rows[std::size_t(order[at + 1])]->isSelected()) {
            std::swap(order[at], order[at + 1]);
            if (!first_moved)
                first_moved = rows[std::size_t(order[at + 1])];
        }
    }
    reorder_values(order);
    if (first_moved)
        form_.lv_values->scrollToItem(first_moved);
    state_changed();
}

void ZelDiagWindow::copy_values_to_clipboard_asking()
{
    const auto rows = all_rows(*form_.lv_values);
    if (std::ranges::none_of(rows, [](const QTreeWidgetItem* row) { return row->isSelected(); })) {
        copy_values_to_clipboard(false);
        return;
    }
    QMenu menu;
    menu.addAction(tr("All values"));
    const QAction* selected_only = menu.addAction(tr("Only selected values"));
    copy_values_to_clipboard(user_prompts().run_menu(menu, QCursor::pos()) == selected_only);
}

void ZelDiagWindow::copy_values_to_clipboard(bool only_selected)
{
    const auto line = [](const auto& cell) {
        QString text;
        for (int column = 0; column < DiagValueItem::column_count; ++column)
            text += cell(column) + (column + 1 < DiagValueItem::column_count ? QLatin1Char('\t') : QLatin1Char('\n'));
        return text;
    };
    const QTreeWidgetItem* header = form_.lv_values->headerItem();
    QString text = line([&](int column) { return header->text(column); });
    for (const QTreeWidgetItem* row : all_rows(*form_.lv_values)) {
        if (!only_selected || row->isSelected())
            text += line([&](int column) { return row->text(column); });
    }
    QGuiApplication::clipboard()->setText(text);
}

// ---- Buttons and menu

void ZelDiagWindow::state_changed()
{
    const auto any = [](const std::vector<QTreeWidgetItem*>& rows, auto test) {
        return std::ranges::any_of(rows, test);
    };
    const auto selected = [](const QTreeWidgetItem* row) { return row->isSelected(); };
    const bool running = is_running();
    const auto files = all_rows(*form_.lv_files);
    form_.pb_delete_file->setEnabled(any(files, selected));
    form_.pb_reload_files->setEnabled(!files.empty() && dif_);

    const auto values = top_level_rows(*form_.lv_values);
    const bool values_selected = any(values, selected);
    form_.pb_delete_value->setEnabled(values_selected);
    form_.pb_move_values_up->setEnabled(values_selected && !values.front()->isSelected());
    form_.pb_move_values_down->setEnabled(values_selected && !values.back()->isSelected());
    form_.pb_add_value->setEnabled(dif_);
    form_.pb_interface_configuration->setEnabled(dif_ && !running);

    const auto uploads = top_level_rows(*form_.lv_upload_pages);
    const bool upload_active = dif_ && dif_->is_upload_active();
    form_.pb_change_upload_filename->setEnabled(running && any(uploads, selected));
    form_.pb_start_upload->setEnabled(running && !upload_active &&
                                      any(uploads, [](const QTreeWidgetItem* row) { return row->checkState(0); }));
    form_.pb_cancel_upload->setEnabled(upload_active);
    form_.pb_save_upload->setEnabled(running &&
                                     any(uploads, [](const QTreeWidgetItem* row) { return !row->text(4).isEmpty(); }));
}

void ZelDiagWindow::contextMenuEvent(QContextMenuEvent* event)
{
    const int index = run_interface_window_menu(*this, *interface_combo_, event->globalPos());
    if (index >= 0)
        combo_selection_changed(index);
}

// ---- Configuration

void ZelDiagWindow::write_configuration(PnxConfig& config)
{
    PnxConfigGroup& group = write_base_configuration(config);
    group.write_string("dif", dif_ ? dif_->name() : QString());
    PnxConfigGroup& signal_list = *group.add_group("signals");
    for (const DiagValueItem* row : value_rows()) {
        PnxConfigGroup& entry = *signal_list.add_group("");
        entry.write_string("name", row->signal().name());
        entry.write_string("sif", owner_name(row->signal()));
    }
    PnxConfigGroup& files = *group.add_group("files");
    for (const QTreeWidgetItem* row : top_level_rows(*form_.lv_files)) {
        PnxConfigGroup& entry = *files.add_group("");
        entry.write_string("filename", row->text(0));
        entry.write_string("type", row->text(1));
    }
    PnxConfigGroup& upload = *group.add_group("upload");
    for (const QTreeWidgetItem* row : top_level_rows(*form_.lv_upload_pages)) {
        PnxConfigGroup& entry = *upload.add_group("");
        entry.write_string("page", row->text(0));
        entry.write_string("filename", row->text(4));
        entry.write_bool("active", row->checkState(0) == Qt::Checked);
    }
}

void ZelDiagWindow::read_configuration(const PnxConfigGroup& group)
{
    read_base_configuration(group);
    const QString stored = group.read_string("dif", {});
    for (ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        if (ZelDiagIf* diag = as_diag(interface); diag && diag->name() == stored) {
            set_dif(diag);
            break;
        }
    }
    for (const PnxConfigGroup* entry : group.groups_in("signals"))
        insert_signal(entry->read_string("sif", {}), entry->read_string("name", {}));
    for (const PnxConfigGroup* entry : group.groups_in("files"))
        add_file(entry->read_string("filename", {}));
    for (const PnxConfigGroup* entry : group.groups_in("upload"))
        upload_set_page_property(entry->read_string("page", {}), entry->read_bool("active", false),
                                 entry->read_string("filename", {}));
    open_on_first_tab_with_content();
}

void ZelDiagWindow::open_on_first_tab_with_content()
{
    // A description without services, say, would leave the window open on an empty page while its values wait
    // behind a tab: the first tab that shows something comes first, the services when none does. The DTCs never
    // show anything.
    const std::pair<const QWidget*, bool> views[] = {
        {form_.lv_services, form_.lv_services->topLevelItemCount() > 0},
        {form_.lv_files, form_.lv_files->topLevelItemCount() > 0},
        {form_.lv_values, form_.lv_values->topLevelItemCount() > 0},
        {form_.cb_mem_page, form_.cb_mem_page->count() > 0},
        {form_.lv_upload_pages, form_.lv_upload_pages->topLevelItemCount() > 0},
    };
    for (int index = 0; index < form_.tabs->count(); ++index) {
        const QWidget* page = form_.tabs->widget(index);
        if (std::ranges::any_of(views,
                                [&](const auto& view) { return view.second && page->isAncestorOf(view.first); })) {
            form_.tabs->setCurrentIndex(index);
            return;
        }
    }
    form_.tabs->setCurrentIndex(0);
}

void register_diag_window()
{
    DataWindowType::append({
        .name = window_type,
        .menu_text = QT_TRANSLATE_NOOP("DataWindowType", "Diag"),
        .title = QT_TRANSLATE_NOOP("DataWindowType", "Display ECUs services and memory contents"),
        .description =
            QT_TRANSLATE_NOOP("DataWindowType", "Display services, memory contents and process values of ECU"),
        .icon = ":/icons/window_diag.svg",
        .factory = make_data_window<ZelDiagWindow>,
    });
}
