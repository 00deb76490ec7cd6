#include "widgets/help_request.h"

#include <QAbstractButton>

namespace {
std::function<void(const QString&)> help_handler;
}

void request_help(const QString& page)
{
    if (help_handler)
        help_handler(page);
}

void connect_help_button(QAbstractButton* button, const QString& page)
{
    QObject::connect(button, &QAbstractButton::clicked, [page] { request_help(page); });
}

void set_help_handler(std::function<void(const QString&)> handler)
{
    help_handler = std::move(handler);
}
