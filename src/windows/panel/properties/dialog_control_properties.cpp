/*
 * Assembles the dialog from sections that share one form and each look after one aspect of the
 * item. Filling and applying walk the sections in the order in which the constructor adds them.
 * The dialog itself sees to the buttons, its size and the focus. OK and Cancel only end it with a
 * result, so the item stays unchanged until apply_to_item() is called.
 */
#include "windows/panel/properties/dialog_control_properties.h"

#include "interfaces/dialogs/signal_select.h"
#include "ui_dialog_control_properties.h"
#include "widgets/help_request.h"
#include "windows/panel/properties/action_section.h"
#include "windows/panel/properties/appearance_section.h"
#include "windows/panel/properties/signal_section.h"
#include "windows/panel/properties/string_list_section.h"
#include "windows/panel/properties/widget_section.h"
#include "windows/panel/properties/window_list_section.h"

ZelDialogControlProperties::ZelDialogControlProperties(QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::DialogControlPropertiesBase>())
{
    setObjectName("item_properties");
    form_->setupUi(this);
    setWindowIcon(QIcon(":/icons/control_properties.svg"));

    // In the order in which they are applied: a new caption must not start actions that were only just added.
    sections_.push_back(std::make_unique<ControlWidgetSection>(*form_));
    sections_.push_back(std::make_unique<ControlWindowListSection>(*form_));
    sections_.push_back(std::make_unique<ControlActionSection>(*form_));
    sections_.push_back(std::make_unique<ControlSignalSection>(*form_, ControlSignalSection::first_signal));
    sections_.push_back(std::make_unique<ControlSignalSection>(*form_, ControlSignalSection::second_signal));
    sections_.push_back(std::make_unique<ControlAppearanceSection>(*form_));
    sections_.push_back(std::make_unique<ControlStringListSection>(*form_));

    connect(form_->tab_widget, &QTabWidget::currentChanged, this, &ZelDialogControlProperties::tab_page_selected);
    connect(form_->pb_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(form_->pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect_help_button(form_->pb_help, "ControlProperties");
}

// The sections refer to the form; being declared after it, they are destroyed before it.
ZelDialogControlProperties::~ZelDialogControlProperties()
{
    // The pages outlive the form, and their removal changes the current one.
    form_->tab_widget->disconnect(this);
    zel_signal_select_detach(this);
}

void ZelDialogControlProperties::fill_from_item(const ZelPanelItem& item)
{
    for (const auto& section : sections_)
        section->fill(item);
    // The hint on the page "Pointer Graphic" wraps, so the height follows from the width.
    const QSize least = size().expandedTo(minimumSizeHint());
    // Measured after the sections have removed pages and hidden fields. The dialog may grow here
    // but does not shrink below its present size.
    resize(least.width(), std::max(least.height(), layout()->minimumHeightForWidth(least.width())));
    // The page that is open from the start need not cause a currentChanged signal, so its field
    // gets the focus here.
    tab_page_selected();
}

void ZelDialogControlProperties::apply_to_item(ZelPanelItem& item) const
{
    for (const auto& section : sections_)
        section->apply(item);
}

void ZelDialogControlProperties::tab_page_selected()
{
    for (QLineEdit* field : {form_->le_caption, form_->le_string_new}) {
        // isHidden() asks whether the field itself was hidden, as the caption is for widgets
        // without one. isVisible() would not do, being false for all fields until the dialog is on
        // screen.
        if (field->parentWidget() == form_->tab_widget->currentWidget() && !field->isHidden()) {
            field->setFocus();
            field->selectAll();
        }
    }
}
