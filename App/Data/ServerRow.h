#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One row of the Server table, column name -> the column's text: integers as
// decimal digits, ping always with a fractional part ("0.0"), NULL as "(null)".
// The texts of a row share one block, so a list of thousands of rows costs
// one allocation per row rather than one per column.
class ServerRow {
public:
    // Table order; the rows of some readers stop before "time".
    static constexpr std::array<std::string_view, 22> kColumns = {
        "sid",      "country", "dns",         "port",      "psk",  "pptp", "l2tp",
        "tcp",      "udp",     "openconnect", "ikev2",     "sstp", "p2p",  "videostreaming",
        "security", "voip",    "enable",      "maintmode", "iso",  "fav",  "ping",
        "time"};

    // Sets the next column, in table order.
    void append(std::string_view text);

    std::size_t size() const { return size_; }
    std::size_t count(std::string_view key) const { return find(key) ? 1 : 0; }
    // The text of `key`; nothing when the row lacks it. Valid while the row is.
    std::optional<std::string_view> find(std::string_view key) const;
    // The text of `key`; throws std::out_of_range when the row lacks it.
    std::string at(std::string_view key) const;
    // The text of `key` as the screens show a row ("%@"): "(null)" when the row lacks it.
    std::string shown(std::string_view key) const;

private:
    std::string texts_;
    std::array<std::uint32_t, kColumns.size()> ends_{};
    std::size_t size_ = 0;
};
