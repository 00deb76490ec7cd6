#pragma once

#include "widgets/keyboard_aware_table.h"

#include <QIcon>

#include <optional>

class PhEntityRef;
class PhProtocol;
template <class Element>
class PhList;

/// The references of a diagnostics interface, a row each, with a raster or a polling rate for every one.
///
/// A row on a raster shows the raster's name across the "Raster" and "Rate [ms]" cells; a polled one shows "POLLING"
/// and its rate. The cells are the working copy: the dialog writes them into the references.
class ZelSignalSettingsTable : public ZelKeyboardAwareTable {
    Q_OBJECT

public:
    enum Column { name_column, raster_column, rate_column, description_column, column_count };
    static constexpr int polling_rates[] = {1000, 500, 100, 50, 10};

    /// Starting or ending an edit in `locked_column` does nothing; -1 locks none.
    explicit ZelSignalSettingsTable(QWidget* parent, const QString& name = {}, int locked_column = -1);

    /// Offers the rasters of this protocol, which may be null, in the raster cells and the menu.
    void set_protocol(const PhProtocol* protocol) { protocol_ = protocol; }
    QStringList raster_names() const;

    /// Fills an empty table, a row a reference; a reference without entity shows `unresolved_icon`.
    void fill(const PhList<PhEntityRef>& references, const QIcon& unresolved_icon);
    void clear();

    QString row_name(int row) const;
    /// The raster of the row; none for polling.
    std::optional<QString> raster(int row) const;
    void set_raster(int row, const std::optional<QString>& raster);
    /// The rate's text as a decimal number, 0 when it is none.
    int rate(int row) const;
    void set_rate(int row, int rate);

    /// The rows that are selected as a whole.
    std::vector<int> selected_rows() const;

signals:
    /// The user chose a raster, polling or a rate for the row.
    void raster_changed(int row);
    void rate_changed(int row);
    /// The menu asks for rows to be polled at this rate, or to be set to this raster.
    void polling_rate_chosen(int rate);
    void raster_chosen(const QString& raster);

protected:
    void showEvent(QShowEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void cell_changed(QTableWidgetItem* item);
    void show_menu(const QPoint& position);

    const PhProtocol* protocol_ = nullptr;
    int locked_column_;
    bool filling_ = false;
};
