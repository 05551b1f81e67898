/*
 * A plain value type for table rows, equal field by field and ordered by section first, then row.
 */
#pragma once
#include <functional>
#include <ostream>

namespace toolkit {

// A row of a table: section and row, both from 0.
struct IndexPath {
    int section = 0;
    int row = 0;

    // Takes the row first although the fields are section first: forRow(3, 1) is section 1, row 3.
    static IndexPath forRow(int row, int section) { return IndexPath{section, row}; }
    friend bool operator==(const IndexPath& a, const IndexPath& b) {
        return a.section == b.section && a.row == b.row;
    }
    friend bool operator!=(const IndexPath& a, const IndexPath& b) { return !(a == b); }
    friend bool operator<(const IndexPath& a, const IndexPath& b) {
        return a.section != b.section ? a.section < b.section : a.row < b.row;
    }
    friend std::ostream& operator<<(std::ostream& os, const IndexPath& p) {
        // Section 1, row 3 prints as "[1, 3]".
        return os << "[" << p.section << ", " << p.row << "]";
    }
};

}  // namespace toolkit
