#pragma once

#include <map>
#include <string>

// One row of the Server table, column name -> the column's text: integers as
// decimal digits, ping always with a fractional part ("0.0"), NULL as "(null)".
using ServerRow = std::map<std::string, std::string>;
