#pragma once

// What a window object hears about drags on its CIDropTarget.

namespace common {

struct DropTargetEvent;

class IDropTargetNotify {
public:
    virtual ~IDropTargetNotify() = default;
    virtual void OnDragEnter(DropTargetEvent* event) { (void)event; }
    virtual void OnDragOver(DropTargetEvent* event) { (void)event; }
    virtual void OnDragLeave() { }
    virtual void OnDrop(DropTargetEvent* event) { (void)event; }
};

} // namespace common
