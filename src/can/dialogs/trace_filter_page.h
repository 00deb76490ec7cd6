#pragma once

#include "can/id_filter_list.h"

#include <QObject>

#include <map>
#include <optional>

class CANdbClusterList;
class QAbstractButton;
class QComboBox;
class QTreeWidget;

/// Works one tab of the trace filter dialog, on a copy of its list.
class TraceFilterPage final : public QObject {
    Q_OBJECT

public:
    TraceFilterPage(QWidget& page, bool extended);

    /// Offers the messages whose identifiers are of this page's kind.
    void offer_messages(const CANdbClusterList& databases);
    void load(const CanIdFilterList& list);
    const CanIdFilterList& list() const { return list_; }

private:
    /// The identifier that the field names, by message or by number. Tells the user when there is none.
    std::optional<uint32_t> read_id(const QComboBox& field) const;
    void add_range(const QComboBox& start_field, const QComboBox& end_field);
    void delete_selected();
    void show_ranges(int selected_row = -1);
    void show_state();
    QString range_names(const CanIdRange& range) const;

    CanIdFilterList list_;
    std::map<QString, uint32_t> ids_by_name_;
    std::map<uint32_t, QString> names_by_id_;

    QAbstractButton* active_;
    QAbstractButton* pass_;
    QAbstractButton* block_;
    QAbstractButton* delete_;
    QAbstractButton* optimize_;
    QComboBox* single_;
    QComboBox* start_;
    QComboBox* end_;
    QTreeWidget* view_;
};
