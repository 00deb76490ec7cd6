// The "Services" tab: the services of the interface's group with their requests and responses, the parameters of
// the chosen structure and the description of the chosen parameter.

#include "diag/diag_if.h"
#include "diag/windows/diag_description_text.h"
#include "diag/windows/diag_icons.h"
#include "diag/windows/diag_window.h"

#include <QHeaderView>
#include <QLoggingCategory>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTreeWidget>

#include <set>

Q_DECLARE_LOGGING_CATEGORY(diag_window_log)

namespace {

QString utf8(const PhString& text)
{
    return QString::fromUtf8(text.view().data(), int(text.length()));
}

/// A row of the services tree. Below a service, the request comes first, then the positive and then the negative
/// responses, whichever way the tree is sorted.
class DiagServiceItem : public QTreeWidgetItem {
public:
    DiagServiceItem(QTreeWidgetItem* parent, const PhElement& element)
        : QTreeWidgetItem(parent, {utf8(element.name()), utf8(element.text()), utf8(element.text_copy())})
    {
    }

    PhRef<PhService> service;
    PhRef<PhStructure> request;
    PhRef<PhStructure> response;

    bool operator<(const QTreeWidgetItem& other) const override
    {
        const auto* that = dynamic_cast<const DiagServiceItem*>(&other);
        const int rank = kind_rank();
        const int other_rank = that ? that->kind_rank() : no_rank;
        if (rank != no_rank && other_rank != no_rank && rank != other_rank) {
            const bool ascending = !treeWidget() || treeWidget()->header()->sortIndicatorOrder() == Qt::AscendingOrder;
            return ascending ? rank < other_rank : rank > other_rank;
        }
        return QTreeWidgetItem::operator<(other);
    }

private:
    static constexpr int no_rank = -1;

    int kind_rank() const
    {
        if (request)
            return 0;
        if (response && response->response_type == PhResponseType::positive)
            return 1;
        if (response && response->response_type == PhResponseType::negative)
            return 2;
        return no_rank;
    }
};

/// A parameter cell of the table.
class DiagParameterItem : public QTableWidgetItem {
public:
    explicit DiagParameterItem(PhParameter& parameter) : QTableWidgetItem(utf8(parameter.name())), parameter(&parameter)
    {
        setFlags(flags() & ~Qt::ItemIsEditable);
    }

    PhRef<PhParameter> parameter;
};

QTableWidgetItem* read_only_cell(const QString& text)
{
    auto* cell = new QTableWidgetItem(text);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    return cell;
}

/// The group's services, else those of the nearest layer above it that has some.
const PhList<PhService>* find_services(const PhLayer& group)
{
    std::set<const PhLayer*> visited;
    for (const PhLayer* layer = &group; layer && visited.insert(layer).second; layer = layer->parent()) {
        if (layer->services.exists())
            return &layer->services;
    }
    return nullptr;
}

} // namespace

void ZelDiagWindow::build_services_view()
{
    form_.lv_services->setSortingEnabled(false);
    form_.lv_services->clear();
    form_.table_parameters->setRowCount(0);
    selected_service_ = {};
    selected_request_ = {};
    selected_response_ = {};
    selected_parameter_ = {};
    update_parameter_description();
    if (!dif_) {
        qCDebug(diag_window_log, "build_services_view (): 'dif' missing");
        return;
    }
    const PhLayer* group = dif_->selected_group();
    if (!group) {
        qCDebug(diag_window_log, "build_services_view (): 'ph_group' missing");
        return;
    }
    const PhList<PhService>* services = find_services(*group);
    if (!services) {
        qCDebug(diag_window_log, "build_services_view (): 'ph_services' missing");
        return;
    }
    auto* root = new QTreeWidgetItem(form_.lv_services, {tr("Services")});
    root->setIcon(0, diag_icon(DiagIcon::services));
    for (PhService* service : *services) {
        auto* service_row = new DiagServiceItem(root, *service);
        service_row->service = service;
        service_row->setIcon(0, diag_icon(DiagIcon::service));
        if (service->request) {
            auto* request_row = new DiagServiceItem(service_row, *service->request);
            request_row->request = service->request;
            request_row->setIcon(0, diag_icon(DiagIcon::request));
        }
        for (PhStructure* response : service->responses) {
            auto* response_row = new DiagServiceItem(service_row, *response);
            response_row->response = response;
            if (response->response_type == PhResponseType::positive)
                response_row->setIcon(0, diag_icon(DiagIcon::positive_response));
            else if (response->response_type == PhResponseType::negative)
                response_row->setIcon(0, diag_icon(DiagIcon::negative_response));
        }
    }
    form_.lv_services->setSortingEnabled(true);
    // The names of requests and responses stand deeper than their services: the columns are fitted with every row
    // open, so that opening a service clips nothing.
    form_.lv_services->setUpdatesEnabled(false);
    form_.lv_services->expandAll();
    for (const int column : {0, 1})
        form_.lv_services->resizeColumnToContents(column);
    form_.lv_services->collapseAll();
    root->setExpanded(true);
    form_.lv_services->setUpdatesEnabled(true);
}

void ZelDiagWindow::service_selection_changed(QTreeWidgetItem* row)
{
    const auto* item = dynamic_cast<const DiagServiceItem*>(row);
    selected_service_ = item ? item->service : PhRef<PhService>();
    selected_request_ = item ? item->request : PhRef<PhStructure>();
    selected_response_ = item ? item->response : PhRef<PhStructure>();
    selected_parameter_ = {};
    update_parameter_description();
    show_structure(selected_request_ ? selected_request_.get() : selected_response_.get());
}

void ZelDiagWindow::show_structure(const PhStructure* structure)
{
    QTableWidget& table = *form_.table_parameters;
    if (!structure) {
        table.setRowCount(0);
        qCDebug(diag_window_log, "No PhStructure");
        return;
    }
    const QSignalBlocker quiet(table);
    table.setRowCount(structure->parameters.count());
    int row = 0;
    for (PhParameter* parameter : structure->parameters) {
        table.setItem(row, 0, new DiagParameterItem(*parameter));
        table.setItem(row, 1, read_only_cell(QString::fromLatin1(ph_semantic_text(parameter->semantic))));
        table.setItem(row, 2, read_only_cell(parameter->coding ? utf8(parameter->coding->name()) : QString()));
        table.setItem(row, 3, read_only_cell(diag_parameter_position(*parameter)));
        table.setItem(row, 4, read_only_cell(diag_parameter_data(*parameter)));
        ++row;
    }
    table.resizeColumnsToContents();
    table.setCurrentCell(-1, -1);
}

void ZelDiagWindow::parameter_selection_changed(int row, int column)
{
    qCDebug(diag_window_log, "par_sel: %d, %d", row, column);
    const auto* item = dynamic_cast<const DiagParameterItem*>(form_.table_parameters->item(row, 0));
    selected_parameter_ = item ? item->parameter : PhRef<PhParameter>();
    update_parameter_description();
}

void ZelDiagWindow::update_parameter_description()
{
    form_.tb_definition->setHtml(selected_parameter_ ? diag_parameter_description(*selected_parameter_)
                                                     : tr("<p>Select a parameter</p>"));
}
