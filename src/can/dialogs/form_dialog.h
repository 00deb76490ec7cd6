#pragma once

#include <QDialog>

#include <functional>

/// A dialog made from a form whose Help button is named `pb_help`.
class FormDialog : public QDialog {
protected:
    using QDialog::QDialog;

    /// The form has to live as long as the dialog is shown.
    template <class Form>
    void set_up(Form& form, const QString& help_page)
    {
        form.setupUi(this);
        retranslate_ = [this, &form] { form.retranslateUi(this); };
        finish_form(*form.pb_help, help_page);
    }

    void changeEvent(QEvent* event) override;

private:
    void finish_form(QPushButton& help_button, const QString& help_page);

    std::function<void()> retranslate_;
};
