#include "script/compiler/input.h"

void ScriptStringInput::set_text(std::string_view text)
{
    text_ = text;
    position_ = 0;
}

int ScriptStringInput::get_char()
{
    if (position_ == text_.size())
        return end_of_input;
    return static_cast<unsigned char>(text_[position_++]);
}

void ScriptStringInput::unget_char(int character)
{
    if (character != end_of_input && position_ > 0)
        --position_;
}
