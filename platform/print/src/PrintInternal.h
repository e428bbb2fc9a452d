#pragma once

#include "winspool.h"

namespace print {

IPrintBackend& CupsPrintBackend();

} // namespace print
