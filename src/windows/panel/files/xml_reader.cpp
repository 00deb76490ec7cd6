/*
 * Turns the XML of a panel file into item descriptions. The text is normalized first and refused
 * if it declares elements; then Qt's SAX parser drives a handler that keeps track of its place
 * through a few pointers and flags. While a property is open, the elements inside it go to a
 * reader of their own, and its end tag hands the value to the innermost owner: a binding, an
 * action entry or the item. Items collected before a fault stay in the result beside it.
 */
#include "windows/panel/files/xml_reader.h"

#include "windows/panel/files/value_codec.h"

#include <QCoreApplication>
#include <QRegularExpression>

// Qt's SAX reader is deprecated, but its successor refuses references such as "&#1;", which panel files contain.
#undef QT_DISABLE_DEPRECATED_BEFORE
// Must stand before the include below, since a limit of 0 keeps the deprecated SAX classes
// declared.
#define QT_DISABLE_DEPRECATED_BEFORE 0
QT_WARNING_DISABLE_DEPRECATED
#include <QXmlDefaultHandler>

namespace {

/// The parser recurses for each level; a panel file has six.
constexpr int max_depth = 64;
// In this element each character stands for one byte of UTF-8, so the text goes through Latin-1 to
// get the bytes back: the two characters with the codes 0xC3 and 0xA9 become one "é".
constexpr QLatin1String utf8_text_tag("string_utf8");

/// The "property" element that is being read.
class PropertyReader {
public:
    explicit PropertyReader(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }

    void start_element(const QString& tag)
    {
        // A further list in the same property starts afresh instead of adding to the earlier one.
        if (readable_kind(tag) == StoredKind::text_list)
            entries_.clear();
    }

    // Inner elements end before outer ones, so the fields of a rectangle and the entries of a list
    // are already collected when the end tag of the whole arrives. If a property holds several
    // values, the last one wins.
    void end_element(const QString& tag, const QString& text)
    {
        const StoredKind kind = readable_kind(tag);
        if (tag == utf8_text_tag)
            value_ = QString::fromUtf8(text.toLatin1());
        else if (kind == StoredKind::rect)
            value_ = stored_geometry(rect_field("x"), rect_field("y"), rect_field("width"), rect_field("height"));
        else if (kind == StoredKind::text_list)
            value_ = entries_;
        else if (kind != StoredKind::none)
            value_ = stored_value(kind, text);
        else if (tag == "se")
            entries_.append(text);
        else
            fields_.insert(tag, text);
    }

    /// Invalid when the element held no value that can be read.
    const QVariant& value() const { return value_; }

    /// Stores the value in the setting if this is the property of that name, and of the setting's kind.
    template <class Setting>
    void assign(const char* name, Setting& setting) const
    {
        // Nothing is converted: an "int" element is not taken for a setting that is a double,
        // which then keeps its value.
        if (name_ == QLatin1String(name) && value_.userType() == qMetaTypeId<Setting>())
            setting = value_.value<Setting>();
    }

private:
    // A field that is missing or no number counts as 0.
    int rect_field(const char* tag) const { return fields_.value(tag).toInt(); }

    QString name_;
    QVariant value_;
    QStringList entries_;
    QHash<QString, QString> fields_;
};

/// Collects the items. Elements that are unknown, or stand where they have no meaning, are passed over.
class ZelPanelXmlHandler : public QXmlDefaultHandler {
    // Provides tr() without making the class a QObject. read_panel_xml uses it too, so its message
    // shares the translation context.
    Q_DECLARE_TR_FUNCTIONS(ZelPanelXmlHandler)

public:
    explicit ZelPanelXmlHandler(PanelXmlContent& content) : content_(content) {}

    bool characters(const QString& text) override
    {
        // The parser may deliver the text of one element in several pieces.
        text_ += text;
        return true;
    }

    bool startElement(const QString&, const QString&, const QString& tag, const QXmlAttributes& attributes) override
    {
        text_.clear();
        // The order of these tests matters: while a property is open, a "widget" tag inside it
        // goes to the property and starts no item.
        if (tag == "property")
            property_.emplace(attributes.value("name"));
        else if (property_)
            property_->start_element(tag);
        else if (tag == "widget")
            start_item(attributes.value("zel-class"));
        else if (item_)
            start_item_part(tag, attributes);
        // Level 64 is still accepted. At level 65 the false stops the parser, which takes its
        // message from errorString and reports it through fatalError.
        return ++depth_ <= max_depth;
    }

    bool endElement(const QString&, const QString&, const QString& tag) override
    {
        --depth_;
        if (property_ && tag == "property")
            end_property();
        else if (property_)
            property_->end_element(tag, text_);
        else if (item_)
            end_item_part(tag);
        return true;
    }

    bool fatalError(const QXmlParseException& exception) override
    {
        // The first fault is kept, as later ones may only follow from it.
        if (!content_.fault)
            content_.fault = {exception.lineNumber(), exception.message()};
        return false;
    }

    QString errorString() const override { return tr("elements are nested too deeply"); }

private:
    void start_item(const QString& type_name)
    {
        // A new widget ends the item before it, even one that is still open, which then stays
        // incomplete. A widget without a type name opens no item, so its parts are passed over.
        leave_item();
        if (!type_name.isEmpty())
            item_ = &content_.items.emplace_back(PanelItemDescription{.type_name = type_name, .complete = false});
    }

    void leave_item()
    {
        // The binding and the action list lie inside the item, so their pointers must go together
        // with it.
        item_ = nullptr;
        binding_ = nullptr;
        leave_actions();
    }

    void leave_actions()
    {
        in_actions_ = false;
        action_list_ = nullptr;
        action_.reset();
    }

    void start_item_part(const QString& tag, const QXmlAttributes& attributes)
    {
        // A signal without an index gets 0, the index of the first binding.
        if (tag == "signal")
            binding_ = &item_->bindings.emplace_back(PanelBindingDescription{attributes.value("index").toInt()});
        else if (tag == "actions")
            in_actions_ = true;
        else if (tag == "action_list" && in_actions_)
            action_list_ = &item_->action_lists.emplace_back(PanelActionListDescription{attributes.value("name")});
        else if (tag == "action_entry" && action_list_)
            action_.emplace();
    }

    void end_item_part(const QString& tag)
    {
        if (tag == "widget") {
            // Only the end tag gets here, so an item that a fault cuts off keeps the false from
            // start_item.
            item_->complete = true;
            leave_item();
        } else if (tag == "signal") {
            binding_ = nullptr;
        } else if (tag == "actions") {
            leave_actions();
        } else if (tag == "action_list") {
            action_list_ = nullptr;
        } else if (tag == "action_entry" && action_list_ && action_) {
            // The entry is cleared as it is handed over, so later properties no longer go to it.
            action_list_->actions.push_back(*std::exchange(action_, std::nullopt));
        }
    }

    void end_property()
    {
        // Taking the reader out first closes the property, so the next tags are again treated as
        // parts of the item.
        const PropertyReader property = *std::exchange(property_, std::nullopt);
        // The innermost owner comes first. A property that stands in "actions" but outside an
        // entry belongs to nobody and is dropped.
        if (binding_) {
            for_each_binding_setting(binding_->settings,
                                     [&](const char* name, auto& setting) { property.assign(name, setting); });
        } else if (action_) {
            property.assign("sif", action_->sif);
            property.assign("aname", action_->aname);
        } else if (item_ && !in_actions_ && property.value().isValid()) {
            item_->properties.push_back({property.name(), property.value()});
        }
    }

    PanelXmlContent& content_;
    int depth_ = 0;
    QString text_; ///< since the last start tag

    // This pointer and those to the binding and the action list lead into vectors. Each vector
    // grows only where its pointer is set anew, and leave_item clears all three before a new item
    // can move the old ones.
    PanelItemDescription* item_ = nullptr;
    PanelBindingDescription* binding_ = nullptr;
    bool in_actions_ = false;
    PanelActionListDescription* action_list_ = nullptr;
    std::optional<PanelActionName> action_;
    std::optional<PropertyReader> property_;
};

/// Does what the parser leaves undone, which would keep CR LF and cut references to code points down to 16 bits: it
/// turns CR LF into LF, and references beyond 16 bits into their characters.
QString normalized(QString document)
{
    // Five to seven decimal digits cover 65536, the first code point beyond 16 bits, up to
    // 1114111, the last one.
    static const QRegularExpression long_reference("&#([0-9]{5,7});");
    document.replace("\r\n", "\n");
    QString result;
    // Everything before this position has already been taken over into the result.
    int copied = 0;
    for (auto matches = long_reference.globalMatch(document); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const uint code = match.capturedRef(1).toUInt();
        // References that fit 16 bits, such as "&#12345;", and numbers above the last code point
        // stay as they are for the parser. "&#128512;" goes on and becomes a surrogate pair.
        if (!QChar::requiresSurrogates(code) || code > QChar::LastValidCodePoint)
            continue;
        result += document.midRef(copied, match.capturedStart() - copied);
        result += QString::fromUcs4(&code, 1);
        copied = match.capturedEnd();
    }
    return result.append(document.midRef(copied));
}

} // namespace

PanelXmlContent read_panel_xml(const QByteArray& content)
{
    QXmlInputSource source;
    // The source is used twice: here it decodes the bytes, and later it takes the normalized text
    // for the parser.
    source.setData(content);
    const QString document = normalized(source.data());

    PanelXmlContent result;
    // The parser would follow the nesting of such a declaration until the stack ends.
    if (const int declaration = document.indexOf("<!ELEMENT"); declaration >= 0) {
        result.fault = {document.leftRef(declaration).count('\n') + 1,
                        ZelPanelXmlHandler::tr("element declarations are not supported")};
        return result;
    }

    source.setData(document);
    ZelPanelXmlHandler handler(result);
    QXmlSimpleReader reader;
    reader.setContentHandler(&handler);
    // The same object handles errors, which puts a fault into the result; the answer of parse is
    // therefore not needed.
    reader.setErrorHandler(&handler);
    reader.parse(source);
    return result;
}
