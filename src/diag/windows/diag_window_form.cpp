// The tabs of the diagnostics window, built in the order that they show.

#include "diag/windows/diag_window.h"
#include "widgets/hex_edit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

QTreeWidget* list_view(QWidget* parent, const char* name, const QStringList& columns)
{
    auto* view = new QTreeWidget(parent);
    view->setObjectName(name);
    view->setHeaderLabels(columns);
    view->setAllColumnsShowFocus(true);
    view->setSortingEnabled(false);
    return view;
}

QFrame* separator(QWidget* parent, const char* name, QFrame::Shape shape)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QVBoxLayout* button_column(const std::initializer_list<QWidget*> widgets)
{
    auto* column = new QVBoxLayout;
    for (QWidget* widget : widgets)
        column->addWidget(widget);
    column->addStretch();
    return column;
}

void right_align(QTreeWidget& view, std::initializer_list<int> columns)
{
    for (const int column : columns)
        view.headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace

QWidget* ZelDiagWindow::build_form()
{
    auto* form = new QWidget(this);
    form->setObjectName("diag_window");
    form->setWindowTitle(tr("Diagnostic Access"));
    form->setMinimumHeight(30);
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    form_.tabs = new QTabWidget(form);
    form_.tabs->setObjectName("tab_mem_access");
    const struct {
        const char* name;
        QString text;
        QWidget* page;
    } pages[] = {
        {"tab_services", tr("Services"), build_services_tab()}, {"tab_dtc", tr("DTCs"), build_dtc_tab()},
        {"tab_files", tr("Files"), build_files_tab()},          {"tab_values", tr("Values"), build_values_tab()},
        {"tab_memory", tr("Memory"), build_memory_tab()},       {"tab_upload", tr("Upload"), build_upload_tab()},
    };
    for (const auto& page : pages) {
        page.page->setObjectName(page.name);
        form_.tabs->addTab(page.page, page.text);
    }
    layout->addWidget(form_.tabs);
    // Squeezed lower, the buttons beside the lists would cut their texts.
    form_.tabs->setMinimumHeight(form_.tabs->minimumSizeHint().height());
    return form;
}

QWidget* ZelDiagWindow::build_services_tab()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    form_.splitter_services = new QSplitter(Qt::Horizontal, page);
    form_.splitter_services->setObjectName("splitter_services");

    auto* left = new QWidget(form_.splitter_services);
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    left_layout->addWidget(new QLabel(tr("Available Services:"), left));
    form_.lv_services = list_view(left, "lv_services", {tr("Name"), tr("Definiton"), tr("Description")});
    form_.lv_services->setRootIsDecorated(true);
    form_.lv_services->header()->setSortIndicatorShown(true);
    form_.lv_services->header()->setSectionsClickable(true);
    form_.lv_services->header()->setSortIndicator(0, Qt::AscendingOrder);
    left_layout->addWidget(form_.lv_services);

    form_.splitter_parameters = new QSplitter(Qt::Vertical, form_.splitter_services);
    form_.splitter_parameters->setObjectName("splitter_parameters");
    auto* table_part = new QWidget(form_.splitter_parameters);
    auto* table_layout = new QVBoxLayout(table_part);
    table_layout->setObjectName("layout_parameters");
    table_layout->setContentsMargins(0, 0, 0, 0);
    table_layout->addWidget(new QLabel(tr("Parameters:"), table_part));
    form_.table_parameters = new QTableWidget(0, 5, table_part);
    form_.table_parameters->setObjectName("table_parameters");
    form_.table_parameters->setHorizontalHeaderLabels(
        {tr("Name"), tr("Semantic"), tr("Type"), tr("Position"), tr("Data")});
    form_.table_parameters->setSelectionMode(QAbstractItemView::SingleSelection);
    form_.table_parameters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form_.table_parameters->verticalHeader()->hide();
    table_layout->addWidget(form_.table_parameters);

    auto* definition_part = new QWidget(form_.splitter_parameters);
    auto* definition_layout = new QVBoxLayout(definition_part);
    definition_layout->setObjectName("layout_definition");
    definition_layout->setContentsMargins(0, 0, 0, 0);
    definition_layout->addWidget(new QLabel(tr("Parameter Definition:"), definition_part));
    form_.tb_definition = new QTextBrowser(definition_part);
    form_.tb_definition->setObjectName("tb_definition");
    definition_layout->addWidget(form_.tb_definition);
    auto* request = new QHBoxLayout;
    request->setObjectName("layout_request");
    request->setSpacing(0);
    request->addWidget(new QLabel(tr("Request Data:"), definition_part));
    form_.le_request_data = new QLineEdit(definition_part);
    form_.le_request_data->setObjectName("le_request_data");
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::TypeWriter); // wherever that family is missing
    form_.le_request_data->setFont(fixed);
    request->addWidget(form_.le_request_data, 1);
    form_.pb_execute_service = button(definition_part, "pb_execute_service", tr("Execute Service"));
    request->addWidget(form_.pb_execute_service);
    definition_layout->addLayout(request);

    for (QSplitter* splitter : {form_.splitter_services, form_.splitter_parameters})
        splitter->setChildrenCollapsible(true);
    layout->addWidget(form_.splitter_services);
    return page;
}

QWidget* ZelDiagWindow::build_dtc_tab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    form_.te_dtcs = new QTextEdit(page);
    form_.te_dtcs->setObjectName("te_dtcs");
    layout->addWidget(form_.te_dtcs, 1);
    form_.pb_read_dtcs = button(page, "pb_read_dtcs", tr("Read DTCs"));
    form_.pb_clear_dtcs = button(page, "pb_clear_dtcs", tr("Clear DTCs"));
    layout->addLayout(button_column({form_.pb_read_dtcs, form_.pb_clear_dtcs}));
    return page;
}

QWidget* ZelDiagWindow::build_files_tab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* list_part = new QVBoxLayout;
    list_part->addWidget(new QLabel(tr("Files"), page));
    form_.lv_files = list_view(page, "lv_files", {tr("Filename"), tr("Type"), tr("Page"), tr("Start"), tr("Length")});
    form_.lv_files->setRootIsDecorated(false);
    form_.lv_files->setSelectionMode(QAbstractItemView::MultiSelection);
    right_align(*form_.lv_files, {3, 4});
    list_part->addWidget(form_.lv_files);
    layout->addLayout(list_part, 1);
    form_.pb_add_file = button(page, "pb_add_file", tr("Add Files"));
    form_.pb_delete_file = button(page, "pb_delete_file", tr("Delete Files"));
    form_.pb_interface_configuration = button(page, "pb_interface_configuration", tr("Interface Configuration"));
    form_.pb_reload_files = button(page, "pb_reload_files", tr("Reload Files"));
    layout->addLayout(button_column({form_.pb_add_file, form_.pb_delete_file, separator(page, "line2", QFrame::HLine),
                                     form_.pb_interface_configuration, form_.pb_reload_files}));
    return page;
}

QWidget* ZelDiagWindow::build_values_tab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* list_part = new QVBoxLayout;
    list_part->addWidget(new QLabel(tr("Values:"), page));
    form_.lv_values = list_view(page, "lv_values",
                                {tr("Name"), tr("Address"), tr("Size"), tr("Comment"), tr("Value"), tr("Raw Data")});
    form_.lv_values->setSelectionMode(QAbstractItemView::MultiSelection);
    form_.lv_values->setRootIsDecorated(true);
    form_.lv_values->setUniformRowHeights(false);
    right_align(*form_.lv_values, {1, 2});
    list_part->addWidget(form_.lv_values);
    layout->addLayout(list_part, 1);
    form_.pb_add_value = button(page, "pb_add_value", tr("Add Value"));
    form_.pb_delete_value = button(page, "pb_delete_value", tr("Delete Values"));
    form_.pb_copy_values_to_clipboard = button(page, "pb_copy_values_to_clipboard", tr("Copy to Clipboard"));
    form_.pb_move_values_up = button(page, "pb_move_values_up", tr("Move Up"));
    form_.pb_move_values_down = button(page, "pb_move_values_down", tr("Move Down"));
    form_.pb_update_values = button(page, "pb_update_values", tr("Update"));
    layout->addLayout(button_column({form_.pb_add_value, form_.pb_delete_value, separator(page, "line1", QFrame::HLine),
                                     form_.pb_copy_values_to_clipboard, separator(page, "line3", QFrame::HLine),
                                     form_.pb_move_values_up, form_.pb_move_values_down, form_.pb_update_values}));
    return page;
}

QWidget* ZelDiagWindow::build_memory_tab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* memory_part = new QVBoxLayout;
    auto* page_line = new QHBoxLayout;
    page_line->addWidget(new QLabel(tr("Page:"), page));
    form_.cb_mem_page = new QComboBox(page);
    form_.cb_mem_page->setObjectName("cb_mem_page");
    form_.cb_mem_page->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    page_line->addWidget(form_.cb_mem_page);
    page_line->addStretch();
    memory_part->addLayout(page_line);
    memory_part->addWidget(new QLabel(tr("Memory Contents"), page));
    form_.he_mem_buffer = new QHexEdit(page, "he_mem_buffer");
    memory_part->addWidget(form_.he_mem_buffer, 1);
    layout->addLayout(memory_part);

    auto* objects_part = new QVBoxLayout;
    objects_part->addWidget(new QLabel(tr("Objects:"), page));
    form_.lv_entities =
        list_view(page, "lv_entities", {tr("Name"), tr("Address"), tr("Size"), tr("Type"), tr("Description")});
    form_.lv_entities->setRootIsDecorated(true);
    right_align(*form_.lv_entities, {1, 2, 3});
    objects_part->addWidget(form_.lv_entities);
    layout->addLayout(objects_part, 1);
    return page;
}

QWidget* ZelDiagWindow::build_upload_tab()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* list_part = new QVBoxLayout;
    list_part->addWidget(new QLabel(tr("Memory Pages & Filenames"), page));
    form_.lv_upload_pages = list_view(
        page, "lv_upload_pages", {tr("Page"), tr("Type"), tr("Start"), tr("Size"), tr("Filename"), tr("Progress")});
    form_.lv_upload_pages->setRootIsDecorated(false);
    form_.lv_upload_pages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    right_align(*form_.lv_upload_pages, {2, 3});
    list_part->addWidget(form_.lv_upload_pages);
    layout->addLayout(list_part, 1);
    form_.pb_change_upload_filename = button(page, "pb_change_upload_filename", tr("Change Filename"));
    form_.pb_save_upload = button(page, "pb_save_upload", tr("Save to File"));
    form_.pb_start_upload = button(page, "pb_start_upload", tr("Start Upload"));
    form_.pb_cancel_upload = button(page, "pb_cancel_upload", tr("Cancel Upload"));
    layout->addLayout(button_column(
        {form_.pb_change_upload_filename, form_.pb_save_upload, form_.pb_start_upload, form_.pb_cancel_upload}));
    return page;
}

void ZelDiagWindow::connect_form()
{
    const Form& f = form_;
    connect(f.lv_services, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* row) { service_selection_changed(row); });
    connect(f.table_parameters, &QTableWidget::currentCellChanged, this, &ZelDiagWindow::parameter_selection_changed);
    connect(f.lv_files, &QTreeWidget::itemSelectionChanged, this, &ZelDiagWindow::state_changed);
    connect(f.pb_add_file, &QPushButton::clicked, this, &ZelDiagWindow::add_files);
    connect(f.pb_delete_file, &QPushButton::clicked, this, &ZelDiagWindow::remove_selected_files);
    connect(f.pb_interface_configuration, &QPushButton::clicked, this, &ZelDiagWindow::show_sd_diag_configuration);
    connect(f.pb_reload_files, &QPushButton::clicked, this, &ZelDiagWindow::reload_files);
    connect(f.lv_values, &QTreeWidget::itemSelectionChanged, this, &ZelDiagWindow::state_changed);
    connect(f.pb_add_value, &QPushButton::clicked, this, &ZelDiagWindow::open_signal_dialog);
    connect(f.pb_delete_value, &QPushButton::clicked, this, &ZelDiagWindow::remove_selected_values);
    connect(f.pb_copy_values_to_clipboard, &QPushButton::clicked, this,
            &ZelDiagWindow::copy_values_to_clipboard_asking);
    connect(f.pb_move_values_up, &QPushButton::clicked, this, &ZelDiagWindow::move_selected_values_up);
    connect(f.pb_move_values_down, &QPushButton::clicked, this, &ZelDiagWindow::move_selected_values_down);
    connect(f.pb_update_values, &QPushButton::clicked, this, &ZelDiagWindow::update_signals);
    connect(f.cb_mem_page, &QComboBox::textActivated, this, &ZelDiagWindow::select_page);
    connect(f.lv_entities, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* row) { entity_selection_changed(row); });
    connect(f.lv_upload_pages, &QTreeWidget::itemSelectionChanged, this, &ZelDiagWindow::state_changed);
    connect(f.lv_upload_pages, &QTreeWidget::itemChanged, this, &ZelDiagWindow::state_changed);
    connect(f.lv_upload_pages, &QTreeWidget::itemActivated, this, &ZelDiagWindow::upload_change_filename);
    connect(f.pb_change_upload_filename, &QPushButton::clicked, this, &ZelDiagWindow::upload_change_filename);
    connect(f.pb_save_upload, &QPushButton::clicked, this, &ZelDiagWindow::upload_save_to_file);
    connect(f.pb_start_upload, &QPushButton::clicked, this, &ZelDiagWindow::upload_start);
    connect(f.pb_cancel_upload, &QPushButton::clicked, this, &ZelDiagWindow::upload_cancel);
}
