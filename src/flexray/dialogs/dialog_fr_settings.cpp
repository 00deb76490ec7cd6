#include "flexray/dialogs/dialog_fr_settings.h"

#include "can/dialogs/acceptance_filter_editor.h"
#include "can/dialogs/database_file_list.h"
#include "flexray/dialogs/fibex_choices.h"
#include "ui_dialog_fr_settings.h"
#include "widgets/combo_select.h"
#include "widgets/file_field.h"
#include "widgets/prompts.h"
#include "widgets/property.h"

#include <QIcon>

namespace {

QPropertyList to_properties(const FrParameterList& parameters)
{
    QPropertyList properties;
    for (const FrParameter& parameter : parameters.parameters()) {
        switch (parameter.kind) {
        case FrParameter::Kind::integer: properties.append(QProperty(parameter.name, parameter.int_value)); break;
        case FrParameter::Kind::boolean: properties.append(QProperty(parameter.name, parameter.bool_value)); break;
        case FrParameter::Kind::real: properties.append(QProperty(parameter.name, parameter.double_value)); break;
        }
    }
    return properties;
}

FrParameterList edited_parameters(QPropertyTable& table, FrParameterList parameters)
{
    QPropertyList properties = to_properties(parameters);
    bool changed = false;
    table.get_properties(&properties, &changed);
    for (FrParameter& parameter : parameters.parameters()) {
        if (const QProperty* property = properties.find(parameter.name)) {
            parameter.int_value = property->int_value();
            parameter.bool_value = property->bool_value();
            parameter.double_value = property->double_value();
        }
    }
    return parameters;
}

void show_parameters(QPropertyTable& table, const FrParameterList& parameters)
{
    const QPropertyList properties = to_properties(parameters);
    table.set_properties(&properties);
    table.resizeColumnToContents(QPropertyTable::name_column);
}

/// Selects the entry; one that is not on offer now is added, so that the setting outlasts the dialog.
void select_kept(QComboBox& combo, const QString& text)
{
    if (text.isEmpty())
        return;
    if (combo.findText(text) < 0)
        combo.addItem(text);
    combo_select_text(&combo, text);
}

} // namespace

ZelDialogFrSettings::ZelDialogFrSettings(ZelFrIf& interface, QWidget* parent)
    : FormDialog(parent), interface_(interface), ui_(std::make_unique<Ui::DialogFrSettingsBase>())
{
    setObjectName("FlexRaySettings");
    set_up(*ui_, "FlexRaySettingsDialog");
    setWindowIcon(QIcon(":/icons/flexray_settings.svg"));
    setWindowTitle(tr("FlexRay Interface Configuration - %1").arg(interface.display_name()));
    resize(sizeHint().expandedTo(QSize(595, 442)));

    databases_ = new DatabaseFileList(ui_->lb_candb_files, ui_->pb_select_candb, ui_->pb_popup_candb);
    const FrFibexChoices fibex = fibex_choices(interface.description_workspace());
    databases_->set_fibex_channels(fibex.channels);
    ui_->combo_cluster_fibex->addItems(fibex.clusters);
    ui_->combo_controller_fibex->addItems(fibex.controllers);

    FileFieldKind script = FileFieldKind::script();
    script.filter = tr("Script files (*.sig *.zts);;All files (*)");
    new FileField(ui_->le_script_file, ui_->pb_select_script, ui_->pb_popup_script, script);
    chi_file_ = new FileField(ui_->le_chi_file, ui_->pb_select_chi, ui_->pb_popup_chi,
                              {tr("Select CHI File"), tr("CHI files (*.chi);;All files (*)"), companion::text_editor});
    filter_ = new AcceptanceFilterEditor(*this, false);

    ui_->cb_channel->addItems(ZelFrIf::list_cards());

    // The two choices of a tab exclude each other, although they stand in different layouts.
    connect(ui_->rb_cluster_properties, &QAbstractButton::clicked, this, [this] { choose_cluster_source(false); });
    connect(ui_->rb_cluster_fibex, &QAbstractButton::clicked, this, [this] { choose_cluster_source(true); });
    connect(ui_->rb_controller_properties, &QAbstractButton::clicked, this,
            [this] { choose_controller_source(false); });
    connect(ui_->rb_controller_fibex, &QAbstractButton::clicked, this, [this] { choose_controller_source(true); });
    for (QAbstractButton* button : {ui_->cb_activate, ui_->cb_monitoring, ui_->cb_use_chi, ui_->cb_std_block_all})
        connect(button, &QAbstractButton::toggled, this, &ZelDialogFrSettings::show_state);
    connect(ui_->le_std_mask, &QLineEdit::textChanged, this, &ZelDialogFrSettings::show_state);

    load(interface.settings());
}

ZelDialogFrSettings::~ZelDialogFrSettings() = default;

bool ZelDialogFrSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    ZelDialogFrSettings dialog(static_cast<ZelFrIf&>(interface), parent);
    return run_dialog(dialog) && static_cast<ZelFrIf&>(interface).apply_configuration(dialog.settings());
}

void ZelDialogFrSettings::load(const FrSettings& settings)
{
    loaded_ = settings;
    select_kept(*ui_->cb_channel, settings.channel);
    ui_->le_script_file->setText(settings.script_file);
    databases_->set_files(settings.description_files);
    ui_->cb_activate->setChecked(settings.active);
    ui_->le_chi_file->setText(settings.chi_file);
    ui_->cb_coldstart->setChecked(settings.coldstart);
    ui_->cb_wakeup->setChecked(settings.wakeup);
    ui_->cb_monitoring->setChecked(settings.monitoring);
    filter_->set_filter(settings.filter);
    show_parameters(*ui_->property_table_cluster, settings.cluster_parameters);
    show_parameters(*ui_->property_table_controller, settings.controller_parameters);
    select_kept(*ui_->combo_cluster_fibex, settings.fibex_cluster_name);
    select_kept(*ui_->combo_controller_fibex, settings.fibex_controller_name);
    ui_->cb_use_chi->setChecked(settings.use_chi);
    choose_cluster_source(settings.use_cluster_fibex);
    choose_controller_source(settings.use_controller_fibex);
}

FrSettings ZelDialogFrSettings::settings() const
{
    FrSettings settings = loaded_;
    settings.active = ui_->cb_activate->isChecked();
    settings.channel = ui_->cb_channel->currentText();
    settings.script_file = ui_->le_script_file->text();
    settings.description_files = databases_->files();
    settings.filter = filter_->filter();
    settings.coldstart = ui_->cb_coldstart->isChecked();
    settings.wakeup = ui_->cb_wakeup->isChecked();
    settings.monitoring = ui_->cb_monitoring->isChecked();
    settings.use_chi = ui_->cb_use_chi->isChecked();
    settings.use_cluster_fibex = ui_->rb_cluster_fibex->isChecked();
    settings.use_controller_fibex = ui_->rb_controller_fibex->isChecked();
    settings.chi_file = ui_->le_chi_file->text();
    settings.fibex_cluster_name = ui_->combo_cluster_fibex->currentText();
    settings.fibex_controller_name = ui_->combo_controller_fibex->currentText();
    settings.cluster_parameters = edited_parameters(*ui_->property_table_cluster, loaded_.cluster_parameters);
    settings.controller_parameters = edited_parameters(*ui_->property_table_controller, loaded_.controller_parameters);
    return settings;
}

void ZelDialogFrSettings::choose_cluster_source(bool fibex)
{
    ui_->rb_cluster_fibex->setChecked(fibex);
    ui_->rb_cluster_properties->setChecked(!fibex);
    show_state();
}

void ZelDialogFrSettings::choose_controller_source(bool fibex)
{
    ui_->rb_controller_fibex->setChecked(fibex);
    ui_->rb_controller_properties->setChecked(!fibex);
    show_state();
}

void ZelDialogFrSettings::show_state()
{
    const bool active = ui_->cb_activate->isChecked();
    const bool chi = ui_->cb_use_chi->isChecked();
    const bool monitoring = ui_->cb_monitoring->isChecked();
    for (QWidget* widget : std::initializer_list<QWidget*>{
             ui_->lb_candb_files, ui_->le_script_file, ui_->cb_channel, ui_->pb_select_script, ui_->pb_select_candb,
             ui_->pb_popup_script, ui_->pb_popup_candb, ui_->gb_std, ui_->cb_monitoring, ui_->cb_use_chi})
        widget->setEnabled(active);
    ui_->cb_coldstart->setEnabled(active && !monitoring);
    ui_->cb_wakeup->setEnabled(active && !monitoring);

    const bool lists = active && !chi;
    for (QWidget* widget : std::initializer_list<QWidget*>{ui_->rb_cluster_properties, ui_->rb_cluster_fibex,
                                                           ui_->rb_controller_properties, ui_->rb_controller_fibex})
        widget->setEnabled(lists);
    ui_->property_table_cluster->setEnabled(lists && ui_->rb_cluster_properties->isChecked());
    ui_->combo_cluster_fibex->setEnabled(lists && ui_->rb_cluster_fibex->isChecked());
    ui_->property_table_controller->setEnabled(lists && ui_->rb_controller_properties->isChecked());
    ui_->combo_controller_fibex->setEnabled(lists && ui_->rb_controller_fibex->isChecked());
    chi_file_->set_enabled(active && chi);

    // An empty mask is no filter: it would let everything pass while seeming to say otherwise.
    const bool filter_complete = ui_->cb_std_block_all->isChecked() || !ui_->le_std_mask->text().isEmpty();
    ui_->pb_ok->setEnabled(!active || filter_complete);
}
