/*
 * Fixes the byte layout of a window entry; the writer and reader must keep the same field order,
 * because nothing in the frame names the fields.
 */
#pragma once

#include "ipc/WindowInfo.h"
#include "ipc/Wire.h"

namespace glimmora::ipc {

// One window as it travels in Enumerate and Query replies.
inline void WriteWindowRecord(FrameWriter& out, const WindowInfo& window)
{
    out.U32(window.id).U32(window.processId).U32(window.visible ? 1 : 0).U64(window.activationStamp);
    out.Text(window.className).Text(window.title);
}

// On false, window may be partly filled, since fields are stored as they are read.
inline bool ReadWindowRecord(FrameReader& in, WindowInfo& window)
{
    uint32_t visible = 0;
    bool ok = in.U32(window.id) && in.U32(window.processId) && in.U32(visible) && in.U64(window.activationStamp)
        && in.Text(window.className) && in.Text(window.title);
    window.visible = visible != 0;
    return ok;
}

} // namespace glimmora::ipc
