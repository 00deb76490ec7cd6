/*
 * Runs the search dialog and the search-and-replace dialog on one shared form, from which each
 * hides what it doesn't use. The dialogs do no searching themselves: a button click reads the
 * fields and emits `search` or `replace` with the text and options, for whoever is connected to
 * act on.
 */
#include "editor/view/search_dialogs.h"

#include "ui_search_form.h"

SearchDialogBase::SearchDialogBase(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::SearchForm>())
{
    ui_->setupUi(this);
    setWindowIcon(QIcon(":/icons/tva_search.svg"));
    // Giving the dialog the focus puts the cursor into the search text.
    setFocusProxy(ui_->search_text);
    connect(ui_->up, &QPushButton::clicked, this, &SearchDialogBase::up_clicked);
    connect(ui_->down, &QPushButton::clicked, this, &SearchDialogBase::down_clicked);
    connect(ui_->close, &QPushButton::clicked, this, &SearchDialogBase::close_clicked);
    connect(ui_->regular_expression, &QCheckBox::toggled, this, &SearchDialogBase::update_state);
}

SearchDialogBase::~SearchDialogBase() = default;

void SearchDialogBase::up_clicked()
{
    request_search(true);
}

void SearchDialogBase::down_clicked()
{
    request_search(false);
}

void SearchDialogBase::request_search(bool up)
{
    // The options are read at the click, so each signal carries the state of that moment.
    emit search(ui_->search_text->text(), up, ui_->match_case->isChecked(), ui_->whole_word->isChecked(),
                ui_->in_selection->isChecked(), ui_->regular_expression->isChecked());
}

void SearchDialogBase::close_clicked()
{
    // Hides the dialog without clearing its fields.
    reject();
}

void SearchDialogBase::update_state()
{
    // The box keeps its check mark while disabled, so `search` and `replace` may report both
    // options as true.
    ui_->whole_word->setEnabled(!ui_->regular_expression->isChecked());
}

void SearchDialogBase::set_search_text(const QString& text)
{
    ui_->search_text->setText(text);
}

TvaSearchDialog::TvaSearchDialog(QWidget* parent) : SearchDialogBase(parent)
{
    setWindowTitle(tr("Search"));
    ui_->search_label->setText(tr("Text:"));
    ui_->replace_label->hide();
    ui_->replace_text->hide();
    ui_->replace->hide();
    // Comes after the hiding, so that the dialog shrinks to the widgets that are left.
    adjustSize();
}

TvaSearchReplaceDialog::TvaSearchReplaceDialog(QWidget* parent) : SearchDialogBase(parent)
{
    ui_->mark_all->hide();
    connect(ui_->replace, &QPushButton::clicked, this, &TvaSearchReplaceDialog::replace_clicked);
    adjustSize();
}

void TvaSearchReplaceDialog::replace_clicked()
{
    emit replace(ui_->search_text->text(), ui_->replace_text->text(), ui_->match_case->isChecked(),
                 ui_->whole_word->isChecked(), ui_->in_selection->isChecked(), ui_->regular_expression->isChecked());
}

void TvaSearchReplaceDialog::set_replace_text(const QString& text)
{
    ui_->replace_text->setText(text);
}
