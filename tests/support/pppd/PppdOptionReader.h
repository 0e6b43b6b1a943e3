#pragma once

#include <string>
#include <vector>

// Splits the text of a pppd option file into words the way pppd does: blanks
// separate words, '#' at the start of a word comments out the rest of the
// line, single or double quotes group blanks into a word, and a backslash
// escapes the next character (with pppd's C-style escapes such as \n, \t,
// \123 and \x41), inside quotes as well as outside.
std::vector<std::string> readPppdWords(const std::string& text);
