#include "ecudesc/ieee695/reader.h"

#include "base/utf8.h"
#include "ecudesc/ieee695/expression.h"
#include "ecudesc/model/reader.h"

#include <cstdio>
#include <map>

namespace {

using Command = Ieee695Command;
using Kind = Ieee695Token::Kind;
using Mode = Ieee695Scanner::Mode;

constexpr uint32_t IEEE_MAX_I = 15000;
constexpr uint32_t IEEE_MAX_N = 40000;
constexpr std::string_view indexed_variables = "ILNPRSWX";

/// The variables of one letter.
class VariableTable {
public:
    struct Entry {
        std::optional<std::string> name;
        std::optional<uint32_t> value;
    };

    VariableTable(uint32_t size, const char* too_large) : size_(size), too_large_(too_large) {}

    Entry& at(uint32_t index)
    {
        if (index >= size_)
            throw Ieee695Error(too_large_);
        return entries_[index];
    }

    void append_complete_to(std::vector<Ieee695Variable>& symbols) const
    {
        for (const auto& [index, entry] : entries_) {
            if (entry.name && entry.value)
                symbols.push_back({*entry.name, *entry.value});
        }
    }

private:
    uint32_t size_;
    const char* too_large_;
    std::map<uint32_t, Entry> entries_;
};

/// Each record function starts on its command and ends on the token behind the record.
class ModuleParser {
public:
    explicit ModuleParser(std::string_view bytes) : scanner_(bytes) {}

    // module: [ MB ] [ AD ] { record } ME
    std::vector<Ieee695Variable> module()
    {
        next(Mode::string);
        if (token_.is(Command::mb))
            header_record(&ModuleParser::module_begin);
        if (token_.is(Command::ad))
            header_record(&ModuleParser::address_description);
        while (!token_.is(Command::me))
            record();

        std::vector<Ieee695Variable> symbols;
        externals_.append_complete_to(symbols);
        locals_.append_complete_to(symbols);
        return symbols;
    }

private:
    Kind next(Mode mode = Mode::integer) { return (token_ = scanner_.scan(mode)).kind; }

    static void require(bool holds, const char* complaint)
    {
        if (!holds)
            throw Ieee695Error(complaint);
    }

    uint32_t expect_integer(const char* complaint)
    {
        require(next() == Kind::integer, complaint);
        return token_.value;
    }

    std::string expect_string(const char* complaint)
    {
        require(next(Mode::string) == Kind::string, complaint);
        return std::string(token_.text);
    }

    /// The symbols do not depend on the header, so a fault in it is only reported.
    void header_record(void (ModuleParser::*read)())
    {
        try {
            (this->*read)();
        } catch (const Ieee695Error& error) {
            std::printf("Error: %s\n", error.what());
        }
    }

    void record()
    {
        struct Rule {
            Command command;
            void (ModuleParser::*read)();
        };
        static constexpr Rule rules[] = {
            {Command::as, &ModuleParser::assignment},    {Command::nn, &ModuleParser::local_name},
            {Command::ni, &ModuleParser::external_name}, {Command::at, &ModuleParser::attribute},
            {Command::st, &ModuleParser::section_type},  {Command::sa, &ModuleParser::section_alignment},
            {Command::sb, &ModuleParser::section_begin}, {Command::ty, &ModuleParser::type},
            {Command::ld, &ModuleParser::load_data},     {Command::f8, &ModuleParser::block_begin},
            {Command::f9, &ModuleParser::block_end},
        };
        require(token_.kind != Kind::end_of_file, "End of file before ME");
        for (const Rule& rule : rules) {
            if (token_.is(rule.command))
                return (this->*rule.read)();
        }
        std::printf("UNEXPECTED TOKEN: %s\n", token_.name().c_str());
        next(Mode::string);
    }

    // MB machine [ module_name ]
    void module_begin()
    {
        expect_string("Expected 'target-machine-configuration' in MB");
        if (next(Mode::string) == Kind::string)
            next(Mode::string);
    }

    // AD bits_per_unit units_per_address [ M | L ]
    void address_description()
    {
        expect_integer("Expected 'bits-per-MAU' in AD");
        next();
        next();
        if (token_.is_variable("ML"))
            next();
    }

    // AS variable [ index ] expression
    void assignment()
    {
        require(next() == Kind::variable, "Expected variable in AS");
        const Ieee695Token variable = token_;
        const uint32_t index =
            variable.is_variable(indexed_variables) ? expect_integer("Expected variable index in AS") : 0;
        next();
        const auto value = expression();
        if (variable.is_variable("IN"))
            (variable.is_variable("I") ? externals_ : locals_).at(index).value = value;
    }

    // NN index name
    void local_name()
    {
        const uint32_t index = expect_integer("Expected variable index in NN");
        locals_.at(index).name = expect_string("Expected string in NN");
        next(Mode::string);
    }

    // NI [ I ] index name
    void external_name()
    {
        next();
        if (token_.is_variable("I"))
            next();
        require(token_.kind == Kind::integer, "Expected I-variable-index in NI");
        const uint32_t index = token_.value;
        externals_.at(index).name = expect_string("Expected ext-def-name in NI");
        next(Mode::string);
    }

    // AT ( I | N | X ) index type { integer }
    void attribute()
    {
        require(next() == Kind::variable, "Expected variable in AT");
        require(token_.is_variable("INX"), "Expected I-/N-/X-variable in AT");
        expect_integer("Expected variable index in AT");
        expect_integer("Expected integer-type-table-entry in AT");
        while (next() == Kind::integer) {
        }
    }

    // ST section variable { variable } [ name ]
    void section_type()
    {
        expect_integer("Expected section-number in ST");
        require(next(Mode::string) == Kind::variable, "Expected section-type in ST");
        while (next(Mode::string) == Kind::variable) {
        }
        if (token_.kind == Kind::string)
            next(Mode::string);
    }

    // SA section boundary page_size
    void section_alignment()
    {
        expect_integer("Expected section-number in SA");
        next();
        expression();
        expression();
    }

    // SB section
    void section_begin()
    {
        expect_integer("Expected section-number in SB");
        next();
    }

    // TY entry { integer | ( N | T ) index }
    void type()
    {
        expect_integer("Expected type-table-entry in TY");
        while (next() == Kind::integer || token_.is_variable("NT")) {
            if (token_.kind == Kind::variable)
                expect_integer("Expected N-variable index in TY");
        }
    }

    // LD bytes
    void load_data()
    {
        expect_string("Expected byte-stream in LD");
        next(Mode::string);
    }

    // F8 kind size name { anything but a command }
    void block_begin()
    {
        expect_integer("Expected index1 in F8");
        expect_integer("Expected index1 in F8");
        expect_string("Expected string in F8");
        while (next() != Kind::command && token_.kind != Kind::end_of_file) {
        }
    }

    // F9 [ integer ]
    void block_end()
    {
        if (next() == Kind::integer)
            next();
    }

    // expression: { integer | variable [ index ] | function } [ omitted integer ]
    std::optional<uint32_t> expression()
    {
        Ieee695Expression stack;
        for (;; next()) {
            if (token_.kind == Kind::integer) {
                stack.push(token_.value);
            } else if (token_.kind == Kind::function) {
                stack.apply(Ieee695Function(token_.value));
            } else if (token_.kind == Kind::variable) {
                if (token_.is_variable(indexed_variables))
                    expect_integer("Expected variable index in EXPR");
                stack.push_variable();
            } else {
                break;
            }
        }
        if (token_.kind == Kind::omitted_integer)
            next();
        return stack.value();
    }

    Ieee695Scanner scanner_;
    Ieee695Token token_;
    VariableTable externals_{IEEE_MAX_I, "Index for I-variable too large - increase IEEE_MAX_I and recompile"};
    VariableTable locals_{IEEE_MAX_N, "Index for N-variable too large - increase IEEE_MAX_N and recompile"};
};

} // namespace

int Ieee695Reader::read()
{
    symbols_.clear();
    try {
        const auto bytes = ph_read_file(file_name_);
        if (!bytes)
            throw Ieee695Error("The file cannot be read");
        symbols_ = ModuleParser(as_view(*bytes)).module();
        return 0;
    } catch (const Ieee695Error& error) {
        std::printf("Error: %s (%s)\n", error.what(), file_name_.c_str());
        return -1;
    }
}
