/*
 * A base dialog holds the form and the search slots for two variants, one for searching and one
 * that also replaces. A search request leaves through search(); the replacing dialog adds
 * replace(), which carries the replacement as well but no direction.
 */
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class SearchForm;
}

/// What the two search dialogs share. They search nothing themselves; their owner connects their signals to a text.
class SearchDialogBase : public QDialog {
    Q_OBJECT

public:
    // Defined out of line because Ui::SearchForm is incomplete here, and unique_ptr needs the
    // complete type to delete it.
    ~SearchDialogBase() override;

public slots:
    void up_clicked();
    void down_clicked();
    void close_clicked();
    void update_state();
    void set_search_text(const QString& text);

signals:
    void search(const QString& text, bool up, bool match_case, bool whole_word, bool in_selection, bool regexp);

protected:
    explicit SearchDialogBase(QWidget* parent);

    const std::unique_ptr<Ui::SearchForm> ui_;

private:
    void request_search(bool up);
};

class TvaSearchDialog : public SearchDialogBase {
    Q_OBJECT

public:
    explicit TvaSearchDialog(QWidget* parent = nullptr);
};

class TvaSearchReplaceDialog : public SearchDialogBase {
    Q_OBJECT

public:
    explicit TvaSearchReplaceDialog(QWidget* parent = nullptr);

public slots:
    void replace_clicked();
    void set_replace_text(const QString& text);

signals:
    void replace(const QString& text, const QString& replacement, bool match_case, bool whole_word, bool in_selection,
                 bool regexp);
};
