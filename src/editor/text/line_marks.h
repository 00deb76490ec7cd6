#pragma once

#include <vector>

/// The numbers of the lines that carry one kind of mark. Queries answer -1 when there is no such line.
class LineMarks {
public:
    /// In ascending order.
    const std::vector<int>& lines() const { return lines_; }
    bool contains(int line) const;
    int first() const { return lines_.empty() ? -1 : lines_.front(); }
    int last() const { return lines_.empty() ? -1 : lines_.back(); }
    int next_after(int line) const;
    int previous_before(int line) const;

    void add(int line);
    void remove(int line);

    /// `removed` lines from `first_line` on, whose marks go with them, made way for `inserted` lines.
    void follow_replacement(int first_line, int removed, int inserted);
    /// The line at `first_line + i` moved to `first_line + new_places[i]`.
    void follow_reordering(int first_line, const std::vector<int>& new_places);

private:
    std::vector<int> lines_;
};
