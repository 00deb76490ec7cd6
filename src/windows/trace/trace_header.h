#pragma once

#include "windows/trace/trace_formatter.h"

#include <QHeaderView>

class PnxConfigGroup;
class QStandardItemModel;

/// The column heads of a trace: their labels, tips, widths, order and visibility. A section is a `trace_column`.
class TraceHeader : public QHeaderView {
    Q_OBJECT

public:
    /// `character_width` is that of the rows' font, in pixels.
    TraceHeader(int character_width, QWidget* parent);

    QString label(int section) const;
    /// Names the number bases and the time format in the labels.
    void show_format(const TraceFormat& format);
    /// Replaces the columns behind the fixed ones by those of the message type, which may be null.
    void set_extra_columns(const ScriptMessageProtocol* protocol);

    /// In pixels; for a hidden column the width that it will have again.
    int column_width(int section) const { return widths_[std::size_t(section)]; }
    bool column_visible(int section) const { return !isSectionHidden(section); }
    void toggle_column_visibility(int section) { setSectionHidden(section, column_visible(section)); }

    void write_configuration(PnxConfigGroup& group) const;
    void read_configuration(const PnxConfigGroup& group);

private:
    void add_column(const QString& label, int characters);
    void set_label(int section, const QString& label);
    void restore_section(int section, int width, bool visible);

    const int character_width_;
    QStandardItemModel* labels_;
    std::vector<int> widths_;
};
