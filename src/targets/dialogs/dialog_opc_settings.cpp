#include "targets/dialogs/dialog_opc_settings.h"

#include "targets/opc_variant.h"
#include "targets/targets_log.h"
#include "ui_dialog_opc_add_items.h"
#include "ui_dialog_opc_settings.h"
#include "widgets/prompts.h"

ZelDialogAddItems::ZelDialogAddItems(QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::DialogAddItemsBase>())
{
    form_->setupUi(this);
    setWindowIcon(QIcon(":/icons/opc_target.svg"));
    connect(form_->pb_add, &QPushButton::clicked, this, &ZelDialogAddItems::add_items);
    connect(form_->pb_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(form_->lv_items, &QTreeWidget::itemDoubleClicked, this, &ZelDialogAddItems::double_clicked);
}

ZelDialogAddItems::~ZelDialogAddItems() = default;

void ZelDialogAddItems::set_items(const std::vector<OpcServerItem>& items)
{
    QTreeWidget& list = *form_->lv_items;
    list.setUpdatesEnabled(false);
    list.clear();
    for (const OpcServerItem& item : items)
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{item.name, item.type, item.description}));
    list.setUpdatesEnabled(true);
    list.resizeColumnToContents(0);
}

void ZelDialogAddItems::add_items()
{
    QTreeWidget& list = *form_->lv_items;
    for (int index = 0; index < list.topLevelItemCount(); ++index) {
        const QTreeWidgetItem* row = list.topLevelItem(index);
        if (row->isSelected())
            emit add_item(row->text(0), row->text(1), row->text(2));
    }
    list.clearSelection();
}

void ZelDialogAddItems::double_clicked(QTreeWidgetItem* row)
{
    if (!row)
        return;
    emit add_item(row->text(0), row->text(1), row->text(2));
    row->setSelected(false);
}

ZelDialogOpcWtSettings::ZelDialogOpcWtSettings(QWidget* parent, const OpcSettings& settings,
                                               const std::vector<std::pair<uint16_t, QString>>& details)
    : ZelTargetSettingsDialog(parent), form_(std::make_unique<Ui::DialogOpcWtSettingsBase>())
{
    form_->setupUi(this);
    set_up_common({form_->cb_activate, form_->le_script_file, form_->pb_select_script, form_->pb_popup_script,
                   form_->pb_help, form_->pb_ok, form_->pb_cancel},
                  {.remote_ip = form_->le_remote_host, .remote_port = nullptr, .remote_flag = form_->cb_remote_host},
                  "OpcWtSettingsDialog", tr("Unable to open file `%1` for reading !\n"), ":/icons/opc_target.svg");
    form_->cb_activate->setChecked(settings.active);
    form_->le_script_file->setText(settings.script_file);
    form_->combo_server->addItems(scan_servers_for(settings));
    form_->cb_remote_host->setChecked(settings.connect_to_remote_host);
    form_->le_remote_host->setText(settings.host_name);
    form_->combo_server->setEditText(settings.server_name);
    if (const int index = form_->combo_server->findText(settings.server_name, Qt::MatchExactly); index >= 0)
        form_->combo_server->setCurrentIndex(index);
    for (qsizetype i = 0; i < settings.item_names.size(); ++i) {
        const auto [type, description] =
            std::size_t(i) < details.size() ? details[std::size_t(i)] : std::pair<uint16_t, QString>{};
        add_item(settings.item_names[i], vartype_name(type), description);
    }
    form_->lv_items->resizeColumnToContents(0);
    connect(form_->lv_items, &QTreeWidget::itemSelectionChanged, this, &ZelDialogOpcWtSettings::status_changed);
    connect(form_->pb_add_items, &QPushButton::clicked, this, &ZelDialogOpcWtSettings::add_items);
    connect(form_->pb_delete_items, &QPushButton::clicked, this, &ZelDialogOpcWtSettings::delete_items);
    connect(form_->pb_rescan, &QPushButton::clicked, this, &ZelDialogOpcWtSettings::scan);
    status_changed();
}

ZelDialogOpcWtSettings::~ZelDialogOpcWtSettings() = default;

QStringList ZelDialogOpcWtSettings::scan_servers_for(const OpcSettings& settings)
{
    return ZelOpcWtIf::scan_servers(settings.connect_to_remote_host ? settings.host_name : QString());
}

OpcSettings ZelDialogOpcWtSettings::settings() const
{
    OpcSettings settings{.active = form_->cb_activate->isChecked(),
                         .script_file = form_->le_script_file->text(),
                         .connect_to_remote_host = form_->cb_remote_host->isChecked(),
                         .host_name = form_->le_remote_host->text(),
                         .server_name = form_->combo_server->currentText()};
    const QTreeWidget& list = *form_->lv_items;
    for (int index = 0; index < list.topLevelItemCount(); ++index)
        settings.item_names.append(list.topLevelItem(index)->text(0));
    return settings;
}

bool ZelDialogOpcWtSettings::configure(ZelSignalIf& interface, QWidget* parent)
{
    auto& opc = dynamic_cast<ZelOpcWtIf&>(interface);
    ZelDialogOpcWtSettings dialog(parent, opc.settings(), opc.item_details());
    return run_dialog(dialog) && opc.apply_settings(dialog.settings());
}

void ZelDialogOpcWtSettings::add_item(const QString& name, const QString& type, const QString& description)
{
    QTreeWidget& list = *form_->lv_items;
    auto row = std::make_unique<QTreeWidgetItem>(QStringList{name, type, description});
    const int at = last_added_ ? list.indexOfTopLevelItem(last_added_) + 1 : 0;
    last_added_ = row.get();
    list.insertTopLevelItem(at, row.release());
}

void ZelDialogOpcWtSettings::delete_items()
{
    qDeleteAll(form_->lv_items->selectedItems());
    const int count = form_->lv_items->topLevelItemCount();
    last_added_ = count > 0 ? form_->lv_items->topLevelItem(count - 1) : nullptr;
    status_changed();
}

QString ZelDialogOpcWtSettings::host() const
{
    return form_->cb_remote_host->isChecked() ? form_->le_remote_host->text() : QString();
}

void ZelDialogOpcWtSettings::add_items()
{
    const QString server = form_->combo_server->currentText();
    if (server.isEmpty())
        return;
    ZelDialogAddItems browser(this);
    connect(&browser, &ZelDialogAddItems::add_item, this, &ZelDialogOpcWtSettings::add_item);
    browser.set_items(ZelOpcWtIf::browse_items(host(), server));
    const int result = run_dialog(browser);
    qCDebug(targets_log, "r -> %d", result);
}

void ZelDialogOpcWtSettings::scan()
{
    const QString chosen = form_->combo_server->currentText();
    form_->combo_server->clear();
    form_->combo_server->addItems(ZelOpcWtIf::scan_servers(host()));
    const int index = form_->combo_server->findText(chosen, Qt::MatchExactly);
    if (index >= 0)
        form_->combo_server->setCurrentIndex(index);
    else
        form_->combo_server->setEditText(chosen);
}

void ZelDialogOpcWtSettings::enable_connection(bool active)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{form_->combo_server, form_->cb_remote_host, form_->lv_items,
                                                           form_->pb_add_items, form_->pb_rescan})
        widget->setEnabled(active);
    form_->le_remote_host->setEnabled(active && form_->cb_remote_host->isChecked());
    form_->pb_delete_items->setEnabled(active && !form_->lv_items->selectedItems().isEmpty());
}
