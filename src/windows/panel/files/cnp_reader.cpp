// A ".cnp" file is 8-bit text with one record a line. Fields are separated by one ";" or blank:
//
//   3                                                        the version; elements count only after one above 0
//   VPanel;0;400;300;0;"Caption"                             width and height
//   ElemBN;10;20;80;25;Horn;A;t8;t9;B;t11;... "Text"         left, top, width, height, environment variable
//   ElemEdit;10;50;80;25;speed_edit;:1;EnvVar:Speed;...      with "EnvVar:", the sixth field names the item instead
//   ElemPanelCtrlBN;... "" "Text" "WINDOW.CNP"               goes on up to a line that starts with "~"
//   @                                                        the end
//
// The texts of elements are Shift-JIS.

#include "windows/panel/files/cnp_reader.h"

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/text_tokens.h"
#include "base/utf8.h"

#include <QLoggingCategory>
#include <QTextCodec>

#include <algorithm>
#include <array>

namespace {

Q_LOGGING_CATEGORY(cnp_log, "zel.panel.cnp", QtWarningMsg)

using Field = std::optional<std::string_view>;

constexpr std::size_t max_line_length = 4999;
constexpr int no_version = -1;
constexpr int hexadecimal_mode = 0;
constexpr std::string_view panel_kind = "VPanel";
constexpr std::string_view panel_button_kind = "ElemPanelCtrlBN";
constexpr std::string_view edit_kind = "ElemEdit";
constexpr std::string_view radio_button_kind = "ElemRBT";
constexpr std::string_view slider_kind = "ElemSlI";
constexpr std::string_view variable_mark = "EnvVar:";

struct ElementKind {
    std::string_view name;
    const char* item_type;
    const char* text_property = "text";
};

constexpr std::array element_kinds{
    ElementKind{"ElemFrame", "GroupBox", "title"},
    ElementKind{"ElemST", "TextLabel"},
    ElementKind{"ElemBN", "PushButton"},
    ElementKind{panel_button_kind, "PanelButton"},
    ElementKind{edit_kind, "LineEdit"},
    ElementKind{"ElemSwitchAndDisplay", "CheckBox"},
    ElementKind{radio_button_kind, "RadioButton"},
    ElementKind{slider_kind, "Horizontal Slider"},
};

/// The fields of one record, as views into its line.
struct Record {
    std::string_view kind;
    std::array<int, 4> numbers{};
    Field name;         ///< the environment variable, or the windows that a panel button shows
    Field element_name; ///< the widget's name
    Field option;       ///< a radio button's active value, or an edit field's ":" options
    Field orientation;  ///< "0" for a vertical slider
    Field text;
};

QString shift_jis(std::string_view bytes)
{
    return QTextCodec::codecForName("Shift-JIS")->toUnicode(bytes.data(), int(bytes.size()));
}

bool starts_with_name(std::string_view text)
{
    return !text.empty() && (is_letter(text.front()) || text.front() == '<');
}

/// Takes the text up to the first ";" or blank, and that separator, off the rest.
std::string_view cut_token(std::string_view& rest)
{
    const std::string_view token = rest.substr(0, rest.find_first_of("; "));
    rest.remove_prefix(std::min(token.size() + 1, rest.size()));
    return token;
}

std::optional<int> parse_int_field(std::string_view text)
{
    return starts_with_digit(text) ? std::optional(leading_int(text)) : std::nullopt;
}

void cut_named_fields(std::string_view& rest, Record& record)
{
    record.name = cut_token(rest);
    const std::array parameters{cut_token(rest), cut_token(rest), cut_token(rest)};
    const auto variable = std::ranges::find_if(
        parameters, [](std::string_view parameter) { return parameter.find(variable_mark) != parameter.npos; });
    if (variable != parameters.begin())
        record.option = parameters.front();
    if (variable != parameters.end())
        record.element_name = std::exchange(record.name, variable->substr(variable_mark.size()));
    record.orientation = cut_token(rest);
    cut_token(rest);
}

/// Takes everything up to the character after the second quoted text off the rest, and answers that text.
Field cut_second_quoted_text(std::string_view& rest)
{
    constexpr int quote_count = 4;
    std::string_view before_quote;
    for (int i = 0; i < quote_count; ++i) {
        const std::size_t quote = rest.find('"');
        if (quote == rest.npos)
            return std::nullopt;
        before_quote = rest.substr(0, quote);
        rest.remove_prefix(quote + 1);
    }
    if (!rest.empty())
        rest.remove_prefix(1);
    return before_quote;
}

/// None for a rest that is too short to hold a text; empty for one that does not end with a quoted text.
Field last_quoted_text(std::string_view rest)
{
    if (rest.size() <= 2)
        return std::nullopt;
    const bool is_closed = rest.ends_with('"');
    rest.remove_suffix(1);
    const std::size_t opening = rest.rfind('"');
    return is_closed && opening != rest.npos ? rest.substr(opening + 1) : std::string_view();
}

std::optional<Record> split_record(std::string_view rest)
{
    Record record;
    record.kind = cut_token(rest);
    for (int& number : record.numbers) {
        const std::optional<int> value = parse_int_field(rest);
        if (!value)
            return std::nullopt;
        number = *value;
        rest = skip_token(rest);
    }
    if (starts_with_name(rest))
        cut_named_fields(rest, record);
    if (record.kind != panel_button_kind) {
        record.text = last_quoted_text(rest);
        return record;
    }
    record.text = cut_second_quoted_text(rest);
    record.name = last_quoted_text(rest);
    return record.text ? std::optional(record) : std::nullopt;
}

PanelBindingDescription binding_of(const Record& record)
{
    PanelBindingDescription binding;
    binding.settings.sif = "System1";
    if (record.name)
        binding.settings.sname = "EnvVar." + from_latin1(*record.name);
    if (record.kind == radio_button_kind && record.option)
        binding.settings.active_value = leading_int(*record.option);
    return binding;
}

PanelItemDescription item_of(const Record& record, const ElementKind& kind)
{
    const bool is_vertical_slider = record.kind == slider_kind && record.orientation == "0";
    PanelItemDescription item{.type_name = is_vertical_slider ? "Vertical Slider" : kind.item_type};
    if (record.kind == panel_button_kind)
        item.properties.push_back({"activationList", from_latin1(record.name.value_or(""))});
    else
        item.bindings.push_back(binding_of(record));

    const auto [left, top, width, height] = record.numbers;
    item.properties.push_back({"geometry", stored_geometry(left, top, width, height)});
    if (record.element_name)
        item.properties.push_back({"name", from_latin1(*record.element_name)});

    if (!record.option || !record.option->starts_with(':')) {
        if (record.text)
            item.properties.push_back({kind.text_property, shift_jis(*record.text)});
    } else if (record.kind == edit_kind) {
        item.properties.push_back({"text", QString("")});
        if (record.option == ":1")
            item.properties.push_back({"mode", hexadecimal_mode});
    }
    return item;
}

class ZelCnpReader {
public:
    explicit ZelCnpReader(std::string_view content) : unread_(content) {}

    CnpPanel read()
    {
        while (!unread_.empty()) {
            const std::string line = next_record_line();
            if (version_ == no_version && starts_with_digit(line)) {
                version_ = leading_int(line);
                qCDebug(cnp_log, "version_tag=%d", version_);
            } else if (trim_whitespace(line) == "@") {
                break;
            } else if (const std::optional<Record> record = split_record(trim_whitespace(line))) {
                take(*record);
            }
        }
        return std::move(panel_);
    }

private:
    /// With its line end. A line that is too long comes in pieces, and a zero byte ends a line's text.
    std::string_view next_line()
    {
        std::string_view line = unread_.substr(0, max_line_length);
        if (const std::size_t end = line.find('\n'); end != line.npos)
            line = line.substr(0, end + 1);
        unread_.remove_prefix(line.size());
        return line.substr(0, line.find('\0'));
    }

    /// Joins the lines of a panel button; empty when they are too long together.
    std::string next_record_line()
    {
        std::string record(next_line());
        if (record.find(panel_button_kind) == record.npos)
            return record;
        while (!unread_.empty()) {
            const std::string_view line = next_line();
            if (line.starts_with('~'))
                break;
            record.append(" ").append(line);
        }
        return record.size() <= max_line_length ? record : std::string();
    }

    void take(const Record& record)
    {
        const auto& numbers = record.numbers;
        qCDebug(cnp_log) << from_latin1(record.kind) << from_latin1(record.name.value_or("")) << numbers[0]
                         << numbers[1] << numbers[2] << numbers[3];
        if (record.kind == panel_kind) {
            if (record.text)
                panel_.caption = from_latin1(*record.text);
            panel_.size = stored_geometry(0, 0, numbers[1], numbers[2]).size();
            return;
        }
        const auto kind = std::ranges::find(element_kinds, record.kind, &ElementKind::name);
        if (version_ > 0 && kind != element_kinds.end())
            panel_.items.push_back(item_of(record, *kind));
    }

    std::string_view unread_;
    int version_ = no_version;
    CnpPanel panel_;
};

} // namespace

CnpPanel read_cnp_file(QByteArray content)
{
    content.replace("\r\n", "\n");
    return ZelCnpReader({content.constData(), std::size_t(content.size())}).read();
}
