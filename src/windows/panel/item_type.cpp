/*
 * Holds the table of all kinds of panel items and turns a stored type name into a new item. Each
 * entry joins a name, a menu group, a factory function and the list of properties to be stored.
 * The table is built on first use and never changes afterwards, so pointers to its entries stay
 * valid; find_panel_item_type hands them out, and each created item keeps one. A caller finds the
 * type by name and then calls create on it.
 */
#include "windows/panel/item_type.h"

#include "windows/panel/items/button_items.h"
#include "windows/panel/items/display_items.h"
#include "windows/panel/items/qwt_items.h"
#include "windows/panel/items/static_items.h"
#include "windows/panel/items/text_items.h"

#include <QCoreApplication>

namespace {

// The extra constructor arguments are template arguments, so every instance is a plain function
// that fits the Factory pointer. make<ZelPanelItemBar, Qt::Vertical> is a function of the parent
// alone that passes Qt::Vertical along.
template <class Item, auto... variant>
std::unique_ptr<ZelPanelItem> make(QWidget* parent)
{
    return std::make_unique<Item>(parent, variant...);
}

// The shared pieces of the property lists end in a comma, so that they can be joined by plain
// concatenation; a missing comma would weld two names into one. A CheckBox gets
// "text,font,paletteForegroundColor,enabled,checked", which with "name" and "geometry" makes seven
// properties. A comma left at the end does no harm, as the constructor skips empty parts.
std::vector<ZelPanelItemType> make_types()
{
    const QString plain = "paletteForegroundColor,enabled,";
    const QString lettered = "font," + plain;
    const QString caption = "text," + lettered;
    const QString scale = "paintLabels,paintScale,";
    const QString inside = "paintLabelsInsideScale,";
    const QString pixmap = "pixmapFile,pixmapHAlign,pixmapVAlign,";
    const QString picture = "pictureFile,pictureHScale,pictureVScale,";
    // Only types with an adjustable arc use this list. Compass and XY-Indicator put theirs
    // together from the same pieces without arcStart and arcSize.
    const QString round_gauge = caption + "arcStart,arcSize," + scale + inside + pixmap + picture;

    using enum ZelPanelItemType::Group;
    // QT_TRANSLATE_NOOP only marks a name for translation and leaves it in English. That English
    // text is also the key for find_panel_item_type, so renaming an entry makes panels stored with
    // the old name miss their type.
    return {
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "PushButton"), control, make<ZelPanelItemPushButton>, caption},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "PanelButton"), control, make<ZelPanelItemPanelButton>,
         caption + "activationList"},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "RadioButton"), control, make<ZelPanelItemRadioButton>,
         caption + "checked"},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "CheckBox"), control, make<ZelPanelItemCheckBox>, caption + "checked"},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "LineEdit"), control, make<ZelPanelItemLineEdit>,
         caption + "readOnly,numDigits,mode"},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "TextBrowser"), decoration, make<ZelPanelItemTextBrowser>, caption},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "ComboBox"), control, make<ZelPanelItemComboBox>, lettered + "items"},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Tacho"), analog_output, make<ZelPanelItemTacho>, round_gauge},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Compass"), analog_output, make<ZelPanelItemCompass>,
         caption + scale + pixmap + picture},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Horizont"), analog_output, make<ZelPanelItemHorizont>, round_gauge},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "XY-Indicator"), analog_output, make<ZelPanelItemXyIndicator>,
         caption + scale + inside + pixmap + picture},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Vertical Bar"), analog_output, make<ZelPanelItemBar, Qt::Vertical>,
         caption + scale},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Horizontal Bar"), analog_output, make<ZelPanelItemBar, Qt::Horizontal>,
         caption + scale},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "LCD Number"), analog_output, make<ZelPanelItemLcdNumber>,
         plain + "numDigits,numDecimals,mode,timeout,timeoutEnabled,showSignalName"},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "LED Meter"), analog_output, make<ZelPanelItemLedMeter>, plain},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "LED"), analog_output, make<ZelPanelItemLed>,
         "enabled,ledColor,ledColor2,inverse,upperLimit,lowerLimit,upperLimitValid,lowerLimitValid"},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "TextLabel"), decoration, make<ZelPanelItemTextLabel>, caption},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "GroupBox"), decoration, make<ZelPanelItemGroupBox>, "title," + lettered},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Horizontal Line"), decoration, make<ZelPanelItemLine, Qt::Horizontal>,
         plain},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Vertical Line"), decoration, make<ZelPanelItemLine, Qt::Vertical>, plain},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Bitmap Graphic"), decoration, make<ZelPanelItemBitmap>, pixmap},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Hex Editor"), data, make<ZelPanelItemHexEdit>, plain},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Horizontal Slider"), analog_input,
         make<ZelQwtPanelItemSlider, Qt::Horizontal>, lettered},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Vertical Slider"), analog_input,
         make<ZelQwtPanelItemSlider, Qt::Vertical>, lettered},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Dial"), analog_input, make<ZelQwtPanelItemDial>, lettered},
        {QT_TRANSLATE_NOOP("ZelPanelWindow", "Thermo"), analog_output, make<ZelQwtPanelItemThermo>, lettered},
    };
}

} // namespace

// "name" and "geometry" come first for every type, so the table leaves them out.
ZelPanelItemType::ZelPanelItemType(const char* name, Group group, Factory factory, const QString& properties)
    : name_(name), group_(group), factory_(factory),
      properties_(QStringList{"name", "geometry"} + properties.split(',', Qt::SkipEmptyParts))
{
}

// Translates on each call, so the title follows a change of the installed translators. The context
// has to be the one used in the table, or the translation is not found.
QString ZelPanelItemType::title() const
{
    return QCoreApplication::translate("ZelPanelWindow", qUtf8Printable(name_));
}

// The type is set after the factory has returned, so an item's constructor cannot rely on it yet.
// The item keeps a bare pointer to this object; call it on entries of panel_item_types(), which
// outlive the items, and not on a short-lived copy.
std::unique_ptr<ZelPanelItem> ZelPanelItemType::create(QWidget* parent) const
{
    std::unique_ptr<ZelPanelItem> item = factory_(parent);
    item->type_ = this;
    return item;
}

const std::vector<ZelPanelItemType>& panel_item_types()
{
    static const std::vector<ZelPanelItemType> types = make_types();
    return types;
}

// Compares the untranslated name, never the title, so the result does not depend on the user's
// language.
const ZelPanelItemType* find_panel_item_type(const QString& name)
{
    const auto& types = panel_item_types();
    const auto found = std::ranges::find(types, name, &ZelPanelItemType::name);
    return found == types.end() ? nullptr : &*found;
}
