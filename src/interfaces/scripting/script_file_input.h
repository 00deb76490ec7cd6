#pragma once

#include "script/compiler/input.h"

#include <QByteArray>

#include <string>
#include <vector>

/// A script file and the files it includes. Names are UTF-8, relative to the working directory, and may use
/// backslashes.
class ScriptFileInput final : public ScriptInput {
public:
    explicit ScriptFileInput(std::string file_name);

    int get_char() override;
    void unget_char(int character) override;
    int open() override;
    int close() override;
    void set_file_name(const std::string& name) override;
    std::string file_name() const override;
    int push_include(int line) override;
    int pop_include(int& line) override;

private:
    struct File {
        std::string name;
        QByteArray text;
        int position = 0;
        std::vector<int> pushed_back;
        int line_of_include = 0;
    };

    std::vector<File> files_; ///< The main file, then the includes that are being read.
};
