/*
 * Gives the sections common helpers for reaching the dialog and for removing, hiding and enabling
 * parts of the shared form.
 */
#include "windows/panel/properties/settings_section.h"

#include "ui_dialog_control_properties.h"

QWidget* ControlSettingsSection::dialog() const
{
    return form_.tab_widget->window();
}

// The tab widget lets go of the page without deleting it, so pointers to its fields stay valid.
void ControlSettingsSection::remove_page(QWidget* page) const
{
    form_.tab_widget->removeTab(form_.tab_widget->indexOf(page));
}

void ControlSettingsSection::hide_all(std::initializer_list<QWidget*> widgets)
{
    for (QWidget* widget : widgets)
        widget->hide();
}

void ControlSettingsSection::enable_while_checked(QCheckBox* box, std::initializer_list<QWidget*> fields)
{
    for (QWidget* field : fields) {
        field->setEnabled(box->isChecked());
        connect(box, &QCheckBox::toggled, field, &QWidget::setEnabled);
    }
}
