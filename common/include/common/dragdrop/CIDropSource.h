#pragma once

// The drop source of the programs' drags: ends the drag when the buttons are released,
// cancels it on Escape, and leaves the cursor to the system.

#include "ole2.h"

namespace common {

class CIDropSource : public IDropSource {
public:
    CIDropSource() = default;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
    HRESULT GiveFeedback(DWORD effect) override;

    // Set once the user released the buttons over a drag.
    BOOL IsDropped() const { return m_dropped; }

private:
    ULONG m_refs { 0 };
    BOOL m_dropped { FALSE };
};

} // namespace common
