#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/// Rows of doubles in memory. It grows by large chunks, so adding a row never moves the others and seldom allocates.
class RowStore {
public:
    explicit RowStore(size_t columns = 1) : columns_(columns) {}

    size_t row_count() const { return cell_count_ / columns_; }
    double at(size_t row, size_t column) const { return cell(row * columns_ + column); }

    /// Fills the rows cell by cell.
    void append(double value)
    {
        if (cell_count_ == chunks_.size() * chunk_cells)
            chunks_.push_back(std::make_unique_for_overwrite<double[]>(chunk_cells));
        cell(cell_count_++) = value;
    }

private:
    static constexpr size_t chunk_cells = 64 * 1024;

    double& cell(size_t index) const { return chunks_[index / chunk_cells][index % chunk_cells]; }

    size_t columns_;
    size_t cell_count_ = 0;
    std::vector<std::unique_ptr<double[]>> chunks_;
};
