#include "interfaces/scripting/script_file_input.h"

#include "base/paths.h"
#include "base/regular_file.h"

namespace {

constexpr size_t max_include_depth = 8;
constexpr size_t max_pushed_back = 30;

} // namespace

ScriptFileInput::ScriptFileInput(std::string file_name)
{
    files_.emplace_back().name = std::move(file_name);
}

int ScriptFileInput::get_char()
{
    File& file = files_.back();
    if (!file.pushed_back.empty()) {
        const int character = file.pushed_back.back();
        file.pushed_back.pop_back();
        return character;
    }
    if (file.position >= file.text.size())
        return end_of_input;
    return static_cast<unsigned char>(file.text.at(file.position++));
}

void ScriptFileInput::unget_char(int character)
{
    File& file = files_.back();
    if (character != end_of_input && file.pushed_back.size() < max_pushed_back)
        file.pushed_back.push_back(character);
}

int ScriptFileInput::open()
{
    close();
    const auto text = read_regular_file(native_stored_path(QString::fromStdString(files_.back().name)));
    if (!text)
        return -1;
    files_.back().text = *text;
    return 0;
}

int ScriptFileInput::close()
{
    File& file = files_.back();
    file.text.clear();
    file.position = 0;
    file.pushed_back.clear();
    return 0;
}

void ScriptFileInput::set_file_name(const std::string& name)
{
    files_.back().name = name;
}

std::string ScriptFileInput::file_name() const
{
    return files_.back().name;
}

int ScriptFileInput::push_include(int line)
{
    if (files_.size() > max_include_depth)
        return -1;
    files_.back().line_of_include = line;
    files_.emplace_back();
    return 0;
}

int ScriptFileInput::pop_include(int& line)
{
    if (files_.size() == 1)
        return -1;
    files_.pop_back();
    line = files_.back().line_of_include;
    return 0;
}
