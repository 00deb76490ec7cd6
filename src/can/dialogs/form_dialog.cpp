/*
 * Finishes a dialog after its form is built and renews its texts when the language changes.
 */
#include "can/dialogs/form_dialog.h"

#include "widgets/help_request.h"

#include <QEvent>
#include <QPushButton>

void FormDialog::finish_form(QPushButton& help_button, const QString& help_page)
{
    connect_help_button(&help_button, help_page);
    setModal(true);
    resize(size().expandedTo(minimumSizeHint()));
    resize(width(), std::max(height(), heightForWidth(width()))); // room for wrapped labels
}

void FormDialog::changeEvent(QEvent* event)
{
    // No function is set until set_up() has run.
    if (event->type() == QEvent::LanguageChange && retranslate_)
        retranslate_();
    QDialog::changeEvent(event);
}
