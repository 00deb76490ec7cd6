#pragma once

#include "logging/signals/output_option.h"

#include <QDialog>

#include <functional>
#include <vector>

class OutputWriter;
class QAbstractButton;
class QLineEdit;

/// The base of the formats' options dialogs. Binding a widget shows an option in it at once; the writer is changed only
/// when the dialog is accepted.
class OutputOptionsDialog : public QDialog {
    Q_OBJECT

public:
    struct Choice {
        QAbstractButton* button;
        int value;
    };

    void accept() override;

    void bind_bool(const QString& option, QAbstractButton* button);
    void bind_bool(const QString& option, QAbstractButton* when_true, QAbstractButton* when_false);
    /// An option that is none of the choices stays as it is until the user picks one.
    void bind_choice(const QString& option, std::vector<Choice> choices);
    void bind_int(const QString& option, QLineEdit* field);
    void bind_double(const QString& option, QLineEdit* field);

protected:
    OutputOptionsDialog(OutputWriter& writer, QWidget* parent);

    /// Enables the widgets that apply, and OK while the entries are usable. Runs whenever a bound widget changes.
    virtual void show_state() = 0;

    /// For any other widget: `entered` gives the option's new value. Returns the option.
    const OutputOption& bind(const QString& option, std::function<OutputOption::Value()> entered);

private:
    struct Binding {
        QString option;
        std::function<OutputOption::Value()> entered;
    };

    OutputWriter& writer_;
    std::vector<Binding> bindings_;
};

/// Enables the field only while the button is checked. False when it is, and the field is empty.
bool enable_required_field(QLineEdit* field, const QAbstractButton* button);
