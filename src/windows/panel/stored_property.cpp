/*
 * Reads and writes widget properties by their stored names. Two names are handled here, the object
 * name and the text colour; the rest go through Qt's meta-object, where an unknown name yields an
 * invalid property. The functions at the end tell whether a widget has its own palette or font and
 * take them away.
 */
#include "windows/panel/stored_property.h"

#include <QMetaProperty>
#include <QWidget>

namespace {

const QLatin1String name_property("name");
const QLatin1String color_property("paletteForegroundColor");

QMetaProperty qt_property(const QWidget& widget, const QString& name)
{
    // A dial's "mode" says whether the needle or the scale turns; in a panel the name means the number format.
    if (name == QLatin1String("mode") && widget.inherits("QwtDial"))
        return {};
    // An unknown name has index -1, which gives an invalid property; reading it returns an invalid
    // value and writing it returns false.
    const QMetaObject& type = *widget.metaObject();
    return type.property(type.indexOfProperty(name.toLatin1().constData()));
}

} // namespace

bool has_stored_property(const QWidget& widget, const QString& name)
{
    return name == name_property || name == color_property || qt_property(widget, name).isValid();
}

QVariant stored_property(const QWidget& widget, const QString& name)
{
    if (name == name_property)
        return widget.objectName().toLatin1();
    if (name == color_property)
        return foreground_color(widget);
    const QMetaProperty property = qt_property(widget, name);
    const QVariant value = property.read(&widget);
    // Gives callers a plain number in place of a QVariant of the enumeration's own type.
    return property.isEnumType() ? QVariant(value.toInt()) : value;
}

bool set_stored_property(QWidget& widget, const QString& name, const QVariant& value)
{
    // QVariant would decode the bytes as UTF-8. They are Latin-1, as stored_property() returns the
    // name, so both text cases below convert them explicitly: the byte 0xE9 becomes "é".
    const bool is_8_bit = value.type() == QVariant::ByteArray;
    if (name == name_property) {
        if (!value.canConvert<QString>())
            return false;
        widget.setObjectName(is_8_bit ? QString::fromLatin1(value.toByteArray()) : value.toString());
        return true;
    }
    if (name == color_property) {
        const auto color = value.value<QColor>();
        if (color.isValid())
            set_foreground_color(widget, color);
        return color.isValid();
    }

    const QMetaProperty property = qt_property(widget, name);
    if (is_8_bit && property.type() == QVariant::String)
        return property.write(&widget, QString::fromLatin1(value.toByteArray()));
    // Qt takes an invalid value for a request to reset the property.
    return value.isValid() && property.write(&widget, value);
}

QColor foreground_color(const QWidget& widget)
{
    // Asks for the role that this widget draws its text in, one of those that
    // set_foreground_color() sets on ordinary widgets.
    return widget.palette().color(QPalette::Active, widget.foregroundRole());
}

void set_foreground_color(QWidget& widget, const QColor& color)
{
    // Labels, editors and buttons each draw their text in another role. A disabled item stays grey.
    QPalette palette;
    // The palette starts empty, so roles not set here still come from the parent, and colours set
    // on the widget earlier are dropped.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    widget.setPalette(palette);
}

bool has_own_palette(const QWidget& widget)
{
    // Qt sets this attribute in setPalette(), so a widget coloured by set_foreground_color()
    // counts as having its own.
    return widget.testAttribute(Qt::WA_SetPalette);
}

bool has_own_font(const QWidget& widget)
{
    return widget.testAttribute(Qt::WA_SetFont);
}

void drop_own_palette(QWidget& widget)
{
    // A palette with no role set clears the attribute, and the widget inherits again.
    // drop_own_font() does the same with a default font.
    widget.setPalette(QPalette());
}

void drop_own_font(QWidget& widget)
{
    widget.setFont(QFont());
}
