#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum DiffType { DIFF_DELETE = 2, DIFF_INSERT, DIFF_MODIFY };

/// One change to the left text. Lines are numbered as in the file, from 1.
struct DiffRecord {
    DiffType type = DIFF_MODIFY;
    /// The line behind which an Insert goes; otherwise the first line that is removed or replaced.
    int start = 0;
    int delete_count = 0;
    std::vector<std::string> lines;

    int insert_count() const { return int(lines.size()); }
    /// Turns a Modify that only removes or only adds lines into a Delete or an Insert.
    void normalise();

    bool operator==(const DiffRecord&) const = default;
};

/// The changes that a diff program prints in its normal format or as an ed script, and what to show them on.
class TvaDiffSet {
public:
    /// With `reverse` the left text is the program's second file.
    explicit TvaDiffSet(bool reverse = false) : reverse_(reverse) {}
    virtual ~TvaDiffSet() = default;

    /// Takes one whole line without its line end. 0 when it belongs to the diff; other lines give a negative code.
    virtual int parse_line(std::string_view line);
    /// Closes the last record. 0, or -1 when its text block never ended.
    virtual int finish();

    bool is_reverse() const { return reverse_; }
    bool is_sed() const { return format_ == Format::sed; }
    bool is_empty() const { return records_.empty(); }
    /// In the order printed: from the top of the file, but from its end for an ed script.
    const std::vector<DiffRecord>& records() const { return records_; }
    /// Writes the records to the logging category "tva.diff".
    void dump() const;

    const QString& left_file() const { return left_file_; }
    /// Empty when the right text is to be derived from the left one.
    const QString& right_file() const { return right_file_; }
    const QString& left_title() const { return left_title_; }
    const QString& right_title() const { return right_title_; }
    const QString& command_text() const { return command_text_; }
    const QString& type_name() const { return type_name_; }
    void set_left_file(const QString& path) { left_file_ = path; }
    void set_right_file(const QString& path) { right_file_ = path; }
    void set_left_title(const QString& title) { left_title_ = title; }
    void set_right_title(const QString& title) { right_title_ = title; }
    void set_command_text(const QString& text) { command_text_ = text; }
    void set_type_name(const QString& name) { type_name_ = name; }

protected:
    struct Range;

    static Range take_range(std::string_view& text);
    void close_record();

    std::optional<DiffRecord> open_record_;

private:
    enum class Format { unknown, normal, sed };

    bool take_normal_text(std::string_view line);
    bool take_sed_text(std::string_view line);
    int parse_command(std::string_view line);
    int open_sed_record(char action, Range range);
    int open_normal_record(char action, Range first, Range second);

    bool reverse_;
    Format format_ = Format::unknown;
    /// The open record of an ed script has had its "." line.
    bool record_complete_ = false;
    std::vector<DiffRecord> records_;
    QString left_file_;
    QString right_file_;
    QString left_title_;
    QString right_title_;
    QString command_text_;
    QString type_name_;
};

/// The same for the unified format. Its file headers count as part of the diff.
class UnifiedDiffSet : public TvaDiffSet {
public:
    using TvaDiffSet::TvaDiffSet;

    int parse_line(std::string_view line) override;
    int finish() override;

private:
    int parse_hunk_header(std::string_view line);
    bool take_hunk_line(std::string_view line);
    void end_change();

    int line_number_ = 0;
    /// The lines of each text that the hunk has yet to bring.
    int left_remaining_ = 0;
    int right_remaining_ = 0;
};
