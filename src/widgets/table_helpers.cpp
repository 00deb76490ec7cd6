#include "widgets/table_helpers.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

namespace {

class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView* table) : QObject(table)
    {
        constexpr int delay_ms = 100;
        timer_.setSingleShot(true);
        timer_.setInterval(delay_ms);
        connect(&timer_, &QTimer::timeout, table, [table] { fit_table_columns(table); });
        table->installEventFilter(this);
    }

    bool eventFilter(QObject* table, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            fit_table_columns(static_cast<QTableView*>(table));
        else if (event->type() == QEvent::Resize)
            timer_.start();
        return false;
    }

private:
    QTimer timer_;
};

} // namespace

void fit_table_columns(QTableView* table)
{
    constexpr int narrowest = 20;
    // Without rows this takes the header texts alone, so that an empty list still shows them whole.
    table->resizeColumnsToContents();

    const QHeaderView* header = table->horizontalHeader();
    const int total = std::max(header->length(), 1);
    int rest = header->width();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const auto share = int(int64_t(table->columnWidth(column)) * header->width() / total);
        const int width = column == header->count() - 1 ? rest : std::min(std::max(share, narrowest), rest);
        table->setColumnWidth(column, width);
        rest -= width;
    }
}

void place_sections(QHeaderView& header, const std::map<int, int>& section_at)
{
    // From left to right, so that no move disturbs an earlier one.
    for (const auto& [position, section] : section_at) {
        if (position >= 0 && position < header.count())
            header.moveSection(header.visualIndex(section), position);
    }
}

void set_up_list_table(QTableView* table)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
    new ColumnFitter(table);
}

int selected_row(const QTableView* table)
{
    return table->selectionModel()->selectedRows().value(0).row();
}
