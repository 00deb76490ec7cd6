#pragma once

#include "widgets/keyboard_aware_table.h"

class QPropertyList;

/// Shows a property list as Name, Value and Unit and edits the values in place.
///
/// The table keeps only texts, not the list: get_properties() matches its rows to properties by name.
class QPropertyTable : public ZelKeyboardAwareTable {
    Q_OBJECT

public:
    enum Column { name_column, value_column, unit_column, column_count };

    explicit QPropertyTable(QWidget* parent = nullptr, const QString& name = {});

    /// Replaces the rows; a null list leaves the table empty.
    void set_properties(const QPropertyList* properties);
    /// Copies the edited values back, the one still being typed too. `*changed` tells whether any differed.
    void get_properties(QPropertyList* properties, bool* changed);

public slots:
    /// Removes every row and keeps the header.
    void clear();
};
