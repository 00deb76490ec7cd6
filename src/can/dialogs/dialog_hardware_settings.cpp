/*
 * Shows the hardware list as a table in which the user can name channels, then writes the names
 * back. Rows correspond to entries by position, so fill() and save() must work on the same
 * HwUserNames with its order unchanged in between. run_hardware_settings() keeps to this sequence:
 * enumerate, list, fill, run, and save on acceptance.
 */
#include "can/dialogs/dialog_hardware_settings.h"

#include "can/can_if.h"
#include "interfaces/hw_user_names.h"
#include "interfaces/signal_if_type.h"
#include "ui_dialog_hardware_settings.h"
#include "widgets/prompts.h"

#include <QHeaderView>

namespace {

// The last of the five columns, and the only editable one.
constexpr int user_name_column = 4;

} // namespace

ZelDialogHardwareSettings::ZelDialogHardwareSettings(QWidget* parent)
    : FormDialog(parent), ui_(std::make_unique<Ui::DialogHardwareSettingsBase>())
{
    set_up(*ui_, "HardwareSettingsDialog");
    setObjectName("hardware_settings");
    QTableWidget& table = *ui_->table_hardware_list;
    table.horizontalHeader()->setStretchLastSection(true);
    table.horizontalHeader()->setHighlightSections(false);
    table.verticalHeader()->hide();
}

ZelDialogHardwareSettings::~ZelDialogHardwareSettings() = default;

void ZelDialogHardwareSettings::fill(const HwUserNames& hardware)
{
    QTableWidget& table = *ui_->table_hardware_list;
    table.setRowCount(int(hardware.entries().size()));
    for (int row = 0; const HwUserNames::Entry& entry : hardware.entries()) {
        const QStringList texts{entry.type, entry.card_name, QString::number(entry.channel), entry.serial,
                                entry.user_name};
        for (int column = 0; column < texts.size(); ++column) {
            auto item = std::make_unique<QTableWidgetItem>(texts[column]);
            item->setFlags(item->flags().setFlag(Qt::ItemIsEditable, column == user_name_column));
            // The table takes ownership of the item.
            table.setItem(row, column, item.release());
        }
        ++row;
    }
    // The name column is left out since it stretches over the remaining width.
    for (int column = 0; column < user_name_column; ++column)
        table.resizeColumnToContents(column);
}

void ZelDialogHardwareSettings::save(HwUserNames& hardware) const
{
    QTableWidget& table = *ui_->table_hardware_list;
    table.setCurrentItem(nullptr); // takes over a name that is still being typed
    // Every name is handed over, changed or not, with the row number as the entry's index.
    for (int row = 0; row < table.rowCount(); ++row)
        hardware.set_user_name(std::size_t(row), table.item(row, user_name_column)->text());
}

void run_hardware_settings(QWidget* parent)
{
    ZelCanIf::enumerate();
    HwUserNames hardware;
    ZelSignalIfRegistry::global().call_list_hardware(hardware);
    ZelDialogHardwareSettings dialog(parent);
    dialog.fill(hardware);
    if (run_dialog(dialog))
        dialog.save(hardware);
}
