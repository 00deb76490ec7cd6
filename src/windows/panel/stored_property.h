#pragma once

// The properties of an item's widget under the names that panel files and configurations store.
//
// Most are the widget's Qt properties. "name" is its object name, as a QByteArray; "paletteForegroundColor" is the
// colour of its texts; enumerations are ints. Use these in place of QObject::setProperty, which accepts any name.

#include <QVariant>

class QWidget;

bool has_stored_property(const QWidget& widget, const QString& name);

/// An invalid value for a name that the widget lacks.
QVariant stored_property(const QWidget& widget, const QString& name);

/// False, and nothing changes, when the widget lacks the name or the value cannot be converted.
bool set_stored_property(QWidget& widget, const QString& name, const QVariant& value);

QColor foreground_color(const QWidget& widget);
void set_foreground_color(QWidget& widget, const QColor& color);

/// A widget without a palette or a font of its own follows the panel's, and they are not stored for it.
bool has_own_palette(const QWidget& widget);
bool has_own_font(const QWidget& widget);
void drop_own_palette(QWidget& widget);
void drop_own_font(QWidget& widget);
