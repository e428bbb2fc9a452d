#pragma once

// The viewer's settings store when the application has a model; null otherwise.

namespace common { class CZPRegData; }

namespace viewer {

common::CZPRegData* AppSettings();

} // namespace viewer
