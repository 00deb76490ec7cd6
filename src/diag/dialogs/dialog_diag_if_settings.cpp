#include "diag/dialogs/dialog_diag_if_settings.h"

#include "base/relative_path.h"
#include "diag/dialogs/entity_selection_model.h"
#include "diag/dialogs/signal_settings_table.h"
#include "ui_dialog_diag_if_settings.h"
#include "widgets/file_field.h"
#include "widgets/file_name_menu.h"
#include "widgets/help_request.h"
#include "widgets/prompts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QKeyEvent>

namespace {

constexpr auto help_key = "DiagIfSettingsDialog";
constexpr int default_reconnect_time = 10;

bool carries_protocols(const ZelSignalIf& interface)
{
    return interface.type_name() == "CAN" || interface.type_name() == "Udp";
}

/// The interfaces that can carry the protocol, in the order of the combo box.
std::vector<const ZelSignalIf*> bus_interfaces()
{
    std::vector<const ZelSignalIf*> found;
    for (const ZelSignalIf* interface : ZelSignalIf::interfaces()) {
        if (carries_protocols(*interface))
            found.push_back(interface);
    }
    return found;
}

void set_field_enabled(std::initializer_list<QWidget*> widgets, bool enabled)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(enabled);
}

bool is_readable(const QString& name)
{
    return QFile(name).open(QFile::ReadOnly);
}

void set_button_icons(QAbstractButton* select, QAbstractButton* menu)
{
    select->setIcon(QIcon(":/icons/file_name_choose.svg"));
    menu->setIcon(QIcon(":/icons/file_name_menu.svg"));
}

} // namespace

ZelDialogDiagIfSettings::ZelDialogDiagIfSettings(QWidget* parent, ZelDiagIf* interface)
    : QDialog(parent), form_(std::make_unique<Ui::DialogDiagIfSettingsBase>()), interface_(interface),
      unresolved_icon_(":/icons/diag_unresolved.svg"), entity_icon_(":/icons/diag_entity.svg")
{
    setObjectName("DiagSettings");
    form_->setupUi(this);
    setWindowIcon(QIcon(":/icons/diag_settings.svg"));
    // Every tab stays in sight, whatever the font.
    form_->tab_main->setUsesScrollButtons(false);
    form_->table_actions->verticalHeader()->hide();
    form_->table_actions->horizontalHeader()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(form_->tab_signal_settings);
    layout->setObjectName("tab_signal_settings_layout");
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    table_signal_settings_ = new ZelSignalSettingsTable(form_->tab_signal_settings, "table_signal_settings");
    layout->addWidget(table_signal_settings_);

    form_->le_reconnect_time->setValidator(new QIntValidator(form_->le_reconnect_time));
    form_->lb_db_files->setSelectionMode(QAbstractItemView::SingleSelection);
    for (QTreeWidget* tree : {form_->lv_groups, form_->lv_entities, form_->lv_memory_list})
        tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    form_->lv_groups->setColumnWidth(0, 260);
    for (const auto& [column, width] : {std::pair{0, 240}, {1, 100}, {2, 60}, {3, 100}})
        form_->lv_entities->setColumnWidth(column, width);
    form_->table_actions->setColumnWidth(0, 240);
    QFont fixed("Courier New");
    fixed.setStyleHint(QFont::Monospace);
    form_->te_options->setFont(fixed);
    form_->le_reconnect_time->setMaximumWidth(form_->le_reconnect_time->fontMetrics().horizontalAdvance("0000") * 2);
    form_->lv_memory_list->setColumnWidth(0, 200);
    form_->lv_groups->sortByColumn(0, Qt::AscendingOrder);
    form_->lv_groups->setSortingEnabled(true);
    form_->lv_memory_list->sortByColumn(0, Qt::AscendingOrder);

    set_up_files();
    for (QCheckBox* box : {form_->cb_activate, form_->cb_seed_key, form_->cb_generate_output_files})
        connect(box, &QCheckBox::clicked, this, &ZelDialogDiagIfSettings::status_changed);
    for (QLineEdit* edit : {form_->le_script_file, form_->le_symbol_file, form_->le_dll_file, form_->le_dbc_file,
                            form_->le_gen_script_file, form_->le_gen_suppl_file})
        connect(edit, &QLineEdit::textChanged, this, &ZelDialogDiagIfSettings::status_changed);
    for (QComboBox* combo : {form_->cb_channel, form_->combo_fail_action})
        connect(combo, qOverload<int>(&QComboBox::activated), this, &ZelDialogDiagIfSettings::status_changed);

    connect(form_->pb_show_all, &QPushButton::clicked, this, &ZelDialogDiagIfSettings::show_all_entities);
    connect(form_->pb_show_selected, &QPushButton::clicked, this, &ZelDialogDiagIfSettings::show_selected_entities);
    connect(form_->le_filter, &QLineEdit::textChanged, this, &ZelDialogDiagIfSettings::filter_text_changed);
    connect(form_->tab_main, &QTabWidget::currentChanged, this, &ZelDialogDiagIfSettings::current_tab_changed);
    connect(form_->lv_groups, &QTreeWidget::itemSelectionChanged, this,
            &ZelDialogDiagIfSettings::group_selection_changed);
    entity_selection_ = EntitySelectionModel::install(*form_->lv_entities);
    connect(form_->lv_entities, &QTreeWidget::itemSelectionChanged, this,
            &ZelDialogDiagIfSettings::entity_selection_changed);
    // Clicks and "select all" clear the whole selection, hidden rows included: an entity that the filter hides
    // keeps its selection, since the user cannot see it go.
    connect(form_->lv_entities->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [tree = form_->lv_entities](const QItemSelection&, const QItemSelection& deselected) {
                QItemSelection hidden;
                for (const QItemSelectionRange& range : deselected) {
                    for (int row = range.top(); row <= range.bottom(); ++row) {
                        if (tree->isRowHidden(row, range.parent()))
                            hidden.select(tree->model()->index(row, 0, range.parent()),
                                          tree->model()->index(row, tree->columnCount() - 1, range.parent()));
                    }
                }
                if (!hidden.isEmpty())
                    tree->selectionModel()->select(hidden, QItemSelectionModel::Select);
            });
    connect(table_signal_settings_, &ZelSignalSettingsTable::raster_changed, this,
            &ZelDialogDiagIfSettings::signal_raster_changed);
    connect(table_signal_settings_, &ZelSignalSettingsTable::rate_changed, this,
            &ZelDialogDiagIfSettings::signal_rate_changed);
    connect(table_signal_settings_, &ZelSignalSettingsTable::polling_rate_chosen, this,
            &ZelDialogDiagIfSettings::set_polling_rate);
    connect(table_signal_settings_, &ZelSignalSettingsTable::raster_chosen, this,
            &ZelDialogDiagIfSettings::set_selected_raster);
    connect(form_->pb_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(form_->pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect_help_button(form_->pb_help, help_key);

    fill_channels();
    status_changed();
    current_page_ = form_->tab_main->currentIndex();
    resize(size().expandedTo(minimumSizeHint()));
}

ZelDialogDiagIfSettings::~ZelDialogDiagIfSettings() = default;

bool ZelDialogDiagIfSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& diag = dynamic_cast<ZelDiagIf&>(interface);
    ZelDialogDiagIfSettings dialog(parent, &diag);
    dialog.show_settings(diag.settings(), diag.description_set(), &diag.entity_refs());
    return run_dialog(dialog) && diag.apply_settings(dialog.settings());
}

void ZelDialogDiagIfSettings::show_settings(const ZelDiagIf::Settings& settings, const DiagDescriptionSet* set,
                                            const PhList<PhEntityRef>* references)
{
    form_->cb_seed_key->setChecked(settings.use_seed_key);
    form_->cb_generate_output_files->setChecked(settings.generate_output_files);
    set_fail_action(settings.fail_action);
    set_reconnect_time(settings.reconnect_time);
    set_channel_name(settings.channel_name);
    form_->le_symbol_file->setText(settings.symbol_file);
    form_->le_dll_file->setText(settings.dll_file);
    form_->le_dbc_file->setText(settings.dbc_file);
    form_->le_gen_script_file->setText(settings.atab_file);
    form_->le_gen_suppl_file->setText(settings.gen_suppl_file);
    form_->le_script_file->setText(settings.script_file);
    form_->te_options->setPlainText(settings.options);
    for (const QString& name : settings.description_files)
        add_description_file(name);
    clear_ws();
    interface_set_ = set;
    original_set_ = set;
    group_ = set ? set->group.get() : nullptr;
    own_refs_.reset();
    interface_refs_ = references;
    reset_db_file_list_changed();
    set_activated(settings.active);
}

ZelDiagIf::Settings ZelDialogDiagIfSettings::settings()
{
    ZelDiagIf::Settings chosen{.active = settings_form_is_activated(),
                               .use_seed_key = form_->cb_seed_key->isChecked(),
                               .generate_output_files = form_->cb_generate_output_files->isChecked(),
                               .fail_action = fail_action(),
                               .reconnect_time = reconnect_time(),
                               .channel_name = channel_name(),
                               .symbol_file = form_->le_symbol_file->text(),
                               .dll_file = form_->le_dll_file->text(),
                               .dbc_file = form_->le_dbc_file->text(),
                               .atab_file = form_->le_gen_script_file->text(),
                               .gen_suppl_file = form_->le_gen_suppl_file->text(),
                               .script_file = form_->le_script_file->text(),
                               .options = form_->te_options->toPlainText()};
    for (int index = 0; index < settings_form_description_file_count(); ++index)
        chosen.description_files.append(settings_form_description_file(index));
    entity_ref_list();
    if (entity_ref_list_modified_)
        chosen.entity_refs = own_refs_;
    chosen.description_set = own_set_;
    // The interface takes the dialog's set only for other files; for the same ones, the variant of that name.
    chosen.group =
        own_set_ && original_set_ && group_ ? diag_find_group(*original_set_, group_->name().view()) : group_.get();
    return chosen;
}

void ZelDialogDiagIfSettings::set_activated(bool active)
{
    form_->cb_activate->setChecked(active);
    status_changed();
}

bool ZelDialogDiagIfSettings::settings_form_is_activated() const
{
    return form_->cb_activate->isChecked();
}

void ZelDialogDiagIfSettings::fill_channels()
{
    for (const ZelSignalIf* interface : bus_interfaces())
        form_->cb_channel->addItem(interface->display_name());
}

void ZelDialogDiagIfSettings::set_channel_name(const QString& name)
{
    if (name.isEmpty())
        return;
    const auto interfaces = bus_interfaces();
    for (std::size_t index = 0; index < interfaces.size(); ++index) {
        if (interfaces[index]->name() == name) {
            if (int(index) < form_->cb_channel->count())
                form_->cb_channel->setCurrentIndex(int(index));
            return;
        }
    }
}

QString ZelDialogDiagIfSettings::channel_name() const
{
    const auto interfaces = bus_interfaces();
    const int index = form_->cb_channel->currentIndex();
    return index >= 0 && index < int(interfaces.size()) ? interfaces[std::size_t(index)]->name() : QString();
}

void ZelDialogDiagIfSettings::set_reconnect_time(int seconds)
{
    form_->le_reconnect_time->setText(QString::number(seconds));
}

int ZelDialogDiagIfSettings::reconnect_time() const
{
    bool ok = false;
    const int seconds = form_->le_reconnect_time->text().toInt(&ok);
    return ok ? std::max(seconds, 1) : default_reconnect_time;
}

void ZelDialogDiagIfSettings::set_fail_action(ZelFailAction action)
{
    const bool known = action == ZelFailAction::log_only || action == ZelFailAction::reconnect;
    form_->combo_fail_action->setCurrentIndex(known ? int(action) : 0);
    status_changed();
}

ZelFailAction ZelDialogDiagIfSettings::fail_action() const
{
    switch (form_->combo_fail_action->currentIndex()) {
    case 1: return ZelFailAction::log_only;
    case 2: return ZelFailAction::reconnect;
    default: return ZelFailAction::stop_measurement;
    }
}

void ZelDialogDiagIfSettings::status_changed()
{
    const auto& f = *form_;
    const bool active = f.cb_activate->isChecked();
    script_field_->set_enabled(active);
    set_field_enabled({f.le_symbol_file, f.pb_select_symbol_file, f.pb_popup_symbol, f.lb_db_files, f.pb_select_db_file,
                       f.pb_popup_db, f.cb_channel, f.cb_seed_key, f.cb_generate_output_files, f.combo_fail_action,
                       f.te_options},
                      active);
    set_field_enabled({f.le_dll_file, f.pb_select_dll, f.pb_popup_dll}, active && f.cb_seed_key->isChecked());
    set_field_enabled({f.le_gen_script_file, f.pb_select_gen_script, f.pb_popup_gen_script, f.le_dbc_file,
                       f.pb_select_dbc, f.pb_popup_dbc, f.le_gen_suppl_file, f.pb_select_gen_suppl,
                       f.pb_popup_gen_suppl},
                      active && f.cb_generate_output_files->isChecked());
    f.le_reconnect_time->setEnabled(active && f.combo_fail_action->currentIndex() == int(ZelFailAction::reconnect));
    const QString symbol_file = f.le_symbol_file->text();
    f.pb_ok->setEnabled(!active ||
                        ((symbol_file.isEmpty() || is_readable(symbol_file)) && script_field_->is_empty_or_readable()));
}

// Files

void ZelDialogDiagIfSettings::set_up_files()
{
    const auto& f = *form_;
    script_field_ =
        new FileField(f.le_script_file, f.pb_select_script_file, f.pb_popup_script, FileFieldKind::script());

    set_button_icons(f.pb_select_symbol_file, f.pb_popup_symbol);
    connect(f.pb_select_symbol_file, &QAbstractButton::clicked, this,
            &ZelDialogDiagIfSettings::open_symbol_file_dialog);
    connect(f.pb_popup_symbol, &QAbstractButton::clicked, this, &ZelDialogDiagIfSettings::open_symbol_context_menu);

    new FileField(f.le_dll_file, f.pb_select_dll, f.pb_popup_dll,
                  {.caption = tr("Select Seed && Key Library"),
                   .filter = tr("DLL Files (*.dll *.so);;All Files (*)"),
                   .with_preview = false});

    set_up_output_field(f.le_dbc_file, f.pb_select_dbc, f.pb_popup_dbc, QT_TR_NOOP("Select DBC File"),
                        QT_TR_NOOP("DBC Files (*.dbc);;All Files (*)"), {"dbc"});
    set_up_output_field(f.le_gen_script_file, f.pb_select_gen_script, f.pb_popup_gen_script,
                        QT_TR_NOOP("Select SIG File"), QT_TR_NOOP("SIG Files (*.sig);;All Files (*)"), {"sig", "txt"});
    set_up_output_field(f.le_gen_suppl_file, f.pb_select_gen_suppl, f.pb_popup_gen_suppl,
                        QT_TR_NOOP("Select Supplementary Description File"),
                        QT_TR_NOOP("Supplemtary Files (*.sup);;All Files (*)"), {"sup", "suppl"});

    set_button_icons(f.pb_select_db_file, f.pb_popup_db);
    connect(f.pb_select_db_file, &QAbstractButton::clicked, this, &ZelDialogDiagIfSettings::open_db_file_dialog);
    connect(f.pb_popup_db, &QAbstractButton::clicked, this,
            [this] { open_db_context_menu(QCursor::pos(), form_->lb_db_files->currentItem(), true); });
    f.lb_db_files->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(f.lb_db_files, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        // A click beside the entries offers only "Clear".
        QListWidgetItem* hit = form_->lb_db_files->itemAt(position);
        if (hit)
            form_->lb_db_files->setCurrentItem(hit);
        open_db_context_menu(form_->lb_db_files->viewport()->mapToGlobal(position), hit, false);
    });
}

/// A file that the interface writes: it need not exist, and gets the first extension unless it has one of them.
void ZelDialogDiagIfSettings::set_up_output_field(QLineEdit* edit, QAbstractButton* select, QAbstractButton* menu,
                                                  const char* caption, const char* filter, QStringList extensions)
{
    set_button_icons(select, menu);
    connect(select, &QAbstractButton::clicked, this, [this, edit, caption, filter, extensions] {
        QString name = pick_file_to_save(this, tr(caption), edit->text(), tr(filter));
        if (name.isEmpty())
            return;
        const bool has_extension = std::any_of(extensions.begin(), extensions.end(), [&](const QString& extension) {
            return name.toLower().endsWith('.' + extension);
        });
        if (!has_extension)
            name += '.' + extensions.first();
        edit->setText(name);
    });
    connect(menu, &QAbstractButton::clicked, edit, [edit] { run_file_name_menu(*edit, {.shown = false}); });
}

void ZelDialogDiagIfSettings::open_symbol_file_dialog()
{
    const QString name = pick_readable_file(this,
                                            {.caption = tr("Select Symbol File"),
                                             .filter = tr("IEEE Files (*.695);;MAP Files (*.map);;All Files (*)"),
                                             .with_preview = false},
                                            form_->le_symbol_file->text());
    if (!name.isEmpty())
        form_->le_symbol_file->setText(name);
}

void ZelDialogDiagIfSettings::open_symbol_context_menu()
{
    QLineEdit& field = *form_->le_symbol_file;
    FileEditEntry edit{.shown = true};
    // Only a map file is text to edit.
    if (field.text().toLower().endsWith(".map"))
        edit.open = [this](const QString& name) { edit_with_companion(this, companion::text_editor, name); };
    run_file_name_menu(field, edit);
}

void ZelDialogDiagIfSettings::add_description_file(const QString& name)
{
    if (name.isEmpty())
        return;
    QListWidget& list = *form_->lb_db_files;
    const auto listed = list.findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!listed.isEmpty()) {
        list.setCurrentItem(listed.first());
        return;
    }
    list.addItem(name);
    list.setCurrentRow(list.count() - 1);
    set_db_file_list_changed();
}

int ZelDialogDiagIfSettings::settings_form_description_file_count() const
{
    return form_->lb_db_files->count();
}

QString ZelDialogDiagIfSettings::settings_form_description_file(int index) const
{
    const QListWidgetItem* entry = form_->lb_db_files->item(index);
    return entry ? entry->text() : QString();
}

void ZelDialogDiagIfSettings::clear_db_file_list()
{
    form_->lb_db_files->clear();
    set_db_file_list_changed();
}

void ZelDialogDiagIfSettings::set_db_file_list_changed()
{
    db_file_list_changed_ = true;
    clear_ws();
}

void ZelDialogDiagIfSettings::open_db_file_dialog()
{
    const QListWidgetItem* current = form_->lb_db_files->currentItem();
    const QString start = current ? current->text() : settings_form_description_file(0);
    const QString name = pick_readable_file(this,
                                            {.caption = tr("Select Description File"),
                                             .filter = tr("Description Files (*.odx *.a2l *.ODX *.A2L);;All Files (*)"),
                                             .with_preview = false},
                                            start);
    if (!name.isEmpty())
        add_description_file(relative_to_current_directory(name));
}

void ZelDialogDiagIfSettings::open_db_context_menu(const QPoint& position, QListWidgetItem* current, bool with_edit)
{
    QListWidget& list = *form_->lb_db_files;
    const QString name = current ? current->text() : QString();
    const QString absolute = current ? QFileInfo(name).absoluteFilePath() : name;
    const QString relative = current ? relative_to_current_directory(name) : name;

    QMenu menu(&list);
    const auto add = [&](const QString& text, bool enabled, auto action) {
        menu.addAction(text, this, action)->setEnabled(enabled);
    };
    add(tr("Clear"), list.count() > 0, [this] { clear_db_file_list(); });
    add(tr("Remove Item"), current, [&] {
        delete current;
        set_db_file_list_changed();
    });
    add(tr("Copy Selected Text to Clipboard"), current, [&] { QGuiApplication::clipboard()->setText(name); });
    menu.addSeparator();
    add(tr("Make absolute path"), current && absolute != name, [&] { current->setText(absolute); });
    add(tr("Make relative path"), current && relative != name, [&] { current->setText(relative); });
    if (with_edit) {
        menu.addSeparator();
        add(tr("Edit"), current, [&] { edit_with_companion(this, companion::text_editor, absolute); });
    }
    user_prompts().run_menu(menu, position);
}

void ZelDialogDiagIfSettings::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::HelpContents))
        request_help(help_key);
    else
        QDialog::keyPressEvent(event);
}
