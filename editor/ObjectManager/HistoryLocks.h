#pragma once

// The two process-wide locks of the histories: every function history shares one, every record
// history the other. The order is always function history first.

namespace common { class CZPCriticalSection; }

namespace editor::ObjectManager {

common::CZPCriticalSection& FunctionHistoryLock();
common::CZPCriticalSection& RecordHistoryLock();

} // namespace editor::ObjectManager
