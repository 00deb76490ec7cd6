/*
 * Checks the gauges' properties through Qt's meta-object system, the way a caller that knows just
 * their names would use them. For each gauge it first compares the list of writable names, then
 * writes a changed value to every property and reads it back. The second step relies on the first,
 * because a name that is not found has no valid property to write.
 */
#include "widgets/gauges/bar.h"
#include "widgets/gauges/bitmap.h"
#include "widgets/gauges/compass.h"
#include "widgets/gauges/horizont.h"
#include "widgets/gauges/lcd_number.h"
#include "widgets/gauges/led.h"
#include "widgets/gauges/xy_indicator.h"

#include <QMetaProperty>
#include <gtest/gtest.h>

namespace {

/// The names of the writable properties that a widget adds to those of its toolkit base.
QString writable_properties(const QWidget& widget, const QMetaObject& base)
{
    QStringList names;
    // Property indexes count the inherited ones first, so starting at the base's count skips those
    // of the toolkit. The rest come in the order of declaration, from the base class down.
    for (int i = base.propertyCount(); i < widget.metaObject()->propertyCount(); ++i) {
        if (widget.metaObject()->property(i).isWritable())
            names << widget.metaObject()->property(i).name();
    }
    return names.join(' ');
}

// Numbers and flags are derived from the current value, so a setter that does nothing is noticed.
// Strings take the property's name and colours a hue from its index, which shows up two properties
// that share one store. Enumerations end in the default case as integers.
QVariant other_value(const QMetaProperty& property, const QVariant& current)
{
    switch (property.type()) {
    case QVariant::Bool: return !current.toBool();
    case QVariant::Double: return current.toDouble() + 0.5;
    case QVariant::String: return QString(property.name());
    case QVariant::Color: return QColor::fromHsv(property.propertyIndex(), 200, 200);
    case QVariant::Pixmap: return QPixmap(3, 4);
    default: return current.toInt() + 1;
    }
}

// Panel files store these names.
TEST(GaugeProperties, AreWrittenAndReadByName)
{
    const QString pixmap = "pixmap pixmapFile pixmapHAlign pixmapVAlign";
    // The lists are compared as whole strings, so a property that is renamed, added, dropped or
    // moved fails the test.
    const QString scale = "scaleMin scaleDist rangeMin rangeMax text paintLabels paintScale readOnly " + pixmap +
                          " pictureFile pictureHScale pictureVScale";
    const QString tacho = scale + " arcStart arcSize paintLabelsInsideScale";
    // The panel is the parent of the gauges and deletes them at the end of the test.
    QWidget panel;
    const std::pair<QWidget*, QString> cases[] = {
        {new QtTacho(&panel), tacho},
        {new QtHorizont(&panel), tacho},
        {new QtCompass(&panel), scale},
        {new QtBar(&panel), scale},
        {new QtXyIndicator(&panel), scale},
        {new QtBitmap(&panel), pixmap},
        {new QtLed(&panel), "ledColor ledColor2 inverse upperLimit lowerLimit upperLimitValid lowerLimitValid"},
        {new QtLCDNumber(&panel), "smallDecimalPoint numDigits numDecimals mode segmentStyle value intValue timeout "
                                  "timeoutEnabled signalName unit showSignalName"},
    };
    for (const auto& [widget, names] : cases) {
        const QMetaObject& meta = *widget->metaObject();
        SCOPED_TRACE(meta.className());
        // Gauges built on QFrame are measured against it, or its own frame properties would appear
        // in the list.
        const QMetaObject& base = widget->inherits("QFrame") ? QFrame::staticMetaObject : QWidget::staticMetaObject;
        ASSERT_EQ(writable_properties(*widget, base), names);

        for (const QString& name : names.split(' ')) {
            const QMetaProperty property = meta.property(meta.indexOfProperty(qPrintable(name)));
            // The current value is read right before the write, because an earlier write in this
            // loop may have changed it.
            const QVariant written = other_value(property, property.read(widget));
            EXPECT_TRUE(property.write(widget, written)) << property.name();
            const QVariant read = property.read(widget);
            // A pixmap is compared by the 3 by 4 size that other_value() gave it. An enumeration
            // reads back as its own type and is turned into an integer to match the one written.
            if (property.type() == QVariant::Pixmap)
                EXPECT_EQ(read.value<QPixmap>().size(), QSize(3, 4));
            else
                EXPECT_EQ(property.isEnumType() ? QVariant(read.toInt()) : read, written) << property.name();
        }
    }
}

} // namespace
