#pragma once

#include <QHash>
#include <QObject>
#include <QVariant>

class QLineEdit;

/// Tells which line edits, check boxes and combo boxes of a form the user has changed. A field may show its value
/// rounded, or be unable to show it, so only a changed field may replace the value.
class FieldWatch : public QObject {
public:
    /// Takes what the field shows now as unchanged.
    void watch(QWidget* field);
    bool is_edited(const QWidget* field) const;

    /// Shows the value with at most six digits, and watches the field.
    void show_number(QLineEdit* field, double value);
    /// If the field was changed, the value becomes its number; 0 when it holds none.
    void take_number(const QLineEdit* field, double& value) const;

private:
    QHash<const QWidget*, QVariant> shown_;
};

/// These let only numbers be typed, with a decimal point whatever the user's locale.
void accept_only_integers(QLineEdit* field, int lowest, int highest);
void accept_only_numbers(std::initializer_list<QLineEdit*> fields);
