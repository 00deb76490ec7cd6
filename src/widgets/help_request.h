#pragma once

#include <QString>

#include <functional>

class QAbstractButton;

/// Shows a help page, named without ".html". The empty name stands for the introduction.
void request_help(const QString& page);

/// Makes the button show that page.
void connect_help_button(QAbstractButton* button, const QString& page);

/// The main window installs what shows the pages; without a handler, requests go nowhere.
void set_help_handler(std::function<void(const QString& page)> handler);
