#pragma once

// The upgrader's text table: id -> text (Korean, the program's only language).

#include <string>

namespace upgrader {

// The text of an id; empty for an id the table does not have.
std::u16string Text(const char* id);

} // namespace upgrader
