#pragma once
// The game console's history file: one element per entered line, side by
// side at the top level, the line in its "text" attribute (UTF-8), oldest
// first. Kept apart from the console so that the file can be read and
// written without a screen.

#include <string>
#include <vector>

// The entries of the file at `path`, oldest first; a line found twice keeps
// its later place. Elements without "text" are passed over; bytes that are
// no UTF-8 become U+FFFD. Throws
// std::runtime_error when the file is not an XML document.
std::vector<std::string> GUIReadConsoleHistory(const std::string& path);

// Writes `history` to `path`, replacing it; false when it cannot be opened.
bool GUIWriteConsoleHistory(const std::string& path, const std::vector<std::string>& history);
