/*
 * Keeps the texts of a row back to back in one string and finds each by the end offset noted as it
 * was appended, so a lookup walks the column names no further than the columns set so far.
 */
#include "App/Data/ServerRow.h"

#include <stdexcept>

namespace {

// Room for every text of a usual row, so that appending allocates once.
constexpr std::size_t kUsualRowBytes = 160;

} // namespace

void ServerRow::append(std::string_view text) {
    if (size_ == kColumns.size()) {
        throw std::out_of_range("a server row has " + std::to_string(kColumns.size()) + " columns");
    }
    if (size_ == 0) {
        texts_.reserve(kUsualRowBytes);
    }
    texts_.append(text);
    ends_[size_++] = static_cast<std::uint32_t>(texts_.size());
}

std::optional<std::string_view> ServerRow::find(std::string_view key) const {
    for (std::size_t column = 0; column < size_; ++column) {
        if (kColumns[column] == key) {
            // A column begins where the one before it ends: with "7" and "de" appended the ends
            // are 1 and 3, and "country" is the 2 characters from offset 1.
            const std::size_t begin = column == 0 ? 0 : ends_[column - 1];
            return std::string_view(texts_).substr(begin, ends_[column] - begin);
        }
    }
    return std::nullopt;
}

std::string ServerRow::at(std::string_view key) const {
    if (const std::optional<std::string_view> text = find(key)) {
        return std::string(*text);
    }
    throw std::out_of_range("a server row without \"" + std::string(key) + "\"");
}

std::string ServerRow::shown(std::string_view key) const {
    return std::string(find(key).value_or("(null)"));
}
