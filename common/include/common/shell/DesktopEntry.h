#pragma once

// Writing freedesktop desktop entries (launchers, file-manager actions, service menus).

#include <string>

// One argument of an Exec line: in double quotes with ", `, $ and \ escaped, then every
// backslash doubled as the format's string type asks.
std::string QuoteExecArgument(const std::string& argument);
