// <!DOCTYPE UI><UI version="3.0" stdsetdef="1">
//   <class>caption</class>
//   <widget class="QWidget">                           the window: name, geometry and caption
//     <widget class="QCheckBox" zel-class="CheckBox">  an item
//       <property name="text">                         one for each stored property of its type
//         <string>Gr&#252;n</string>
//         <string_utf8>Gr&#195;&#188;n</string_utf8>
//       </property>
//     <actions>                                        <action_list name=""> with <action_entry>: sif and aname
//     <signal index="0">                               the settings of a binding, as properties
//     </widget>
//   </widget>
// <layoutdefaults spacing="6" margin="11"/>
// </UI>

#include "windows/panel/files/xml_writer.h"

#include "base/xml_text.h"
#include "windows/panel/files/value_codec.h"

#include <QRect>
#include <QStringList>
#include <QVector>

namespace {

// Each nesting level is two blanks deeper. An item's widget element stands at 4, its properties at
// 6 and their values at 8.
constexpr int step = 2;
constexpr int item_indent = 2 * step;

/// A character beyond Latin-1 becomes a reference to its code point.
std::string escaped(const QString& text)
{
    // Codes up to 255 pass through xml_escaped as one byte. U+20AC is above that and becomes
    // "&#8364;".
    constexpr uint last_latin1 = 0xff;
    std::string result;
    // The walk goes over whole code points, not UTF-16 units. U+1F600 thus gives the single
    // reference "&#128512;", where its two surrogates would give two references that XML forbids.
    for (const uint code : text.toUcs4())
        result += code > last_latin1 ? "&#" + std::to_string(code) + ';' : xml_escaped(std::string(1, char(code)));
    return result;
}

std::string attribute(const char* name, const QString& value)
{
    return ' ' + std::string(name) + "=\"" + value.toStdString() + '"';
}

// Builds the document by appending lines to text_, strictly from top to bottom. The nesting of the
// calls is the nesting of the elements, so the order of the calls is the order in the file.
class PanelXmlWriter {
public:
    // Moves the finished text out of text_, so a writer serves for one document only. The caption
    // is written twice: here as the class and again among the window's properties.
    std::string write(const PanelFileHead& head, std::span<const PanelItemDescription> items)
    {
        line(0, R"(<!DOCTYPE UI><UI version="3.0" stdsetdef="1">)");
        leaf(step, "class", escaped(head.caption));
        element(step, "widget", attribute("class", "QWidget"), [&] {
            window_properties(head);
            for (const PanelItemDescription& description : items)
                item(description);
        });
        line(0, R"(<layoutdefaults spacing="6" margin="11"/>)");
        line(0, "</UI>");
        return std::move(text_);
    }

private:
    void line(int indent, const std::string& content) { text_.append(indent, ' ').append(content).push_back('\n'); }

    void leaf(int indent, const std::string& tag, const std::string& content)
    {
        line(indent, '<' + tag + '>' + content + "</" + tag + '>');
    }

    // Calls write_content between the opening and the closing line, so whatever it appends lands
    // inside the element. The indent is not passed on; the callback has to use a deeper one
    // itself.
    void element(int indent, const std::string& tag, const std::string& attributes, const auto& write_content)
    {
        line(indent, '<' + tag + attributes + '>');
        write_content();
        line(indent, "</" + tag + '>');
    }

    void property(int indent, const QString& name, const auto& write_value)
    {
        element(indent, "property", attribute("name", name), write_value);
    }

    // The indent of the fields is a parameter of its own because the callers differ: the window's
    // geometry has its rect at 8 and the fields at 12, an item's has them at 8 and 10.
    void rect(int indent, int field_indent, const QRect& rect)
    {
        element(indent, "rect", {}, [&] {
            leaf(field_indent, "x", std::to_string(rect.x()));
            leaf(field_indent, "y", std::to_string(rect.y()));
            leaf(field_indent, "width", std::to_string(rect.width()));
            leaf(field_indent, "height", std::to_string(rect.height()));
        });
    }

    // These lines indent by four per level instead of step: the properties stand at 4 and their
    // values at 8. The geometry is always at 0,0, since the head holds only a size.
    void window_properties(const PanelFileHead& head)
    {
        constexpr int indent = 4;
        property(indent, "name", [&] { leaf(2 * indent, "cstring", escaped(head.object_name)); });
        property(indent, "geometry", [&] { rect(2 * indent, 3 * indent, QRect(QPoint(), head.size)); });
        property(indent, "caption", [&] { leaf(2 * indent, "string", escaped(head.caption)); });
    }

    /// A property whose value takes one line.
    void setting(int indent, const QString& name, const QVariant& value)
    {
        property(indent, name, [&] { one_line_value(indent + step, value); });
    }

    void one_line_value(int indent, const QVariant& value)
    {
        leaf(indent, stored_kind_word(stored_kind(value)), escaped(stored_text(value)));
    }

    // Writes the value of an item's property in the form its kind needs. Kinds without a case of
    // their own take one line, just as in setting().
    void widget_value(int indent, const QVariant& value)
    {
        switch (const StoredKind kind = stored_kind(value)) {
        // The property element is still written, with nothing between its tags.
        case StoredKind::none: break;
        case StoredKind::rect: rect(indent, indent + step, value.toRect()); break;
        // A text is stored twice. toLatin1() cannot represent characters beyond Latin-1, so only
        // string_utf8 keeps such a text whole; there each byte of the UTF-8 form is escaped by
        // itself, which makes two references of one "ü".
        case StoredKind::text:
            leaf(indent, stored_kind_word(kind), xml_escaped(value.toString().toLatin1().toStdString()));
            leaf(indent, "string_utf8", xml_escaped(value.toString().toStdString()));
            break;
        // Each entry gets an "se" line of its own, so entries may contain any separator. An empty
        // list leaves just the opening and closing tags.
        case StoredKind::text_list:
            element(indent, stored_kind_word(kind), {}, [&] {
                for (const QString& entry : value.toStringList())
                    leaf(indent + step, "se", escaped(entry));
            });
            break;
        default: one_line_value(indent, value);
        }
    }

    // An action list without actions still gets its element, so its name stays in the file.
    void action_list(int indent, const PanelActionListDescription& list)
    {
        element(indent, "action_list", attribute("name", list.name), [&] {
            for (const PanelActionName& action : list.actions) {
                element(indent + step, "action_entry", {}, [&] {
                    setting(indent + 2 * step, "sif", action.sif);
                    setting(indent + 2 * step, "aname", action.aname);
                });
            }
        });
    }

    // The index goes into the attribute and the settings follow as properties, in the order in
    // which for_each_binding_setting visits them.
    void binding(const PanelBindingDescription& binding)
    {
        element(item_indent, "signal", attribute("index", QString::number(binding.index)), [&] {
            for_each_binding_setting(binding.settings, [&](const char* name, const auto& value) {
                setting(item_indent + step, name, value);
            });
        });
    }

    // Writes the properties first, then the action lists, then the bindings, all inside the item's
    // widget element.
    void item(const PanelItemDescription& item)
    {
        const std::string classes = attribute("class", item.widget_class) + attribute("zel-class", item.type_name);
        element(item_indent, "widget", classes, [&] {
            for (const PanelPropertyDescription& stored : item.properties)
                property(item_indent + step, stored.name, [&] { widget_value(item_indent + 2 * step, stored.value); });
            // Without action lists the actions element is left out altogether. It stands at the
            // indent of the item's own widget tag, although it is nested in it.
            if (!item.action_lists.empty()) {
                element(item_indent, "actions", {}, [&] {
                    for (const PanelActionListDescription& list : item.action_lists)
                        action_list(item_indent + step, list);
                });
            }
            for (const PanelBindingDescription& description : item.bindings)
                binding(description);
        });
    }

    std::string text_;
};

} // namespace

// A fresh writer for each call keeps the texts of two panels apart.
std::string panel_xml(const PanelFileHead& head, std::span<const PanelItemDescription> items)
{
    return PanelXmlWriter().write(head, items);
}
