#pragma once

#include <map>

class QHeaderView;
class QTableView;

/// Sizes the columns by their contents and headers and stretches or shrinks them to fill the table.
void fit_table_columns(QTableView* table);

/// Restores a stored column order, given as the section at each position. Positions outside the header are ignored.
void place_sections(QHeaderView& header, const std::map<int, int>& section_at);

/// Makes the table a list of which one whole row is selected, without row numbers, whose columns are fitted again
/// shortly after each resize.
void set_up_list_table(QTableView* table);

/// The selected row of such a table, or -1.
int selected_row(const QTableView* table);
