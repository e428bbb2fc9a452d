#pragma once

// The browser's keyboard shortcuts as tables: a key either dispatches a menu id on the target
// menu (so that menu's disabling rules apply to the key too) or raises a viewer command
// directly. A key is consumed only when a row maps it, and then as the row says.

#include "wintypes.h"

#include <span>

namespace viewer {

class CBaseMenu;
class CBaseGlimmoraMenu;
class IViewerMenuHost;

struct AcceleratorRow {
    UINT message; // WM_KEYDOWN or WM_SYSKEYDOWN
    int key; // virtual-key code
    bool ctrl; // Ctrl must be down
    int menuId; // dispatched on the target menu, 0 none
    int command; // raised directly when menuId is 0
    int clickArea; // -1 no click statistics
    int clickCode;
    int result; // 1 consumed
};

class CBaseAccelerator {
public:
    virtual ~CBaseAccelerator() = default;
    void SetTarget(CBaseMenu* menu) { m_target = menu; }
    CBaseMenu* GetTarget() const { return m_target; }
    // 1 when the key counts as consumed.
    virtual int TranslateKey(UINT message, int key, LPARAM keyData);
    // The row that maps the key (with Ctrl as it is now), null when none does.
    const AcceleratorRow* FindRow(UINT message, int key) const;

protected:
    virtual std::span<const AcceleratorRow> Rows() const = 0;
    // Raised commands need the viewer control; menu ids go through the target's guard.
    virtual bool Ready() const;

    CBaseMenu* m_target { nullptr };
};

class CBaseGlimmoraAccelerator : public CBaseAccelerator {
public:
    CBaseGlimmoraMenu* GetTargetMenu() const;
};

class CMainAccelerator : public CBaseGlimmoraAccelerator {
protected:
    std::span<const AcceleratorRow> Rows() const override;
};
class CExplorerAccelerator : public CMainAccelerator { };
class CImageViewAccelerator : public CMainAccelerator { };

class CFolderTreeAccelerator : public CBaseGlimmoraAccelerator {
protected:
    std::span<const AcceleratorRow> Rows() const override;
};

class CImageListAccelerator : public CBaseGlimmoraAccelerator {
protected:
    std::span<const AcceleratorRow> Rows() const override;
    bool Ready() const override;
};

class CStoviaListAccelerator : public CImageListAccelerator {
protected:
    std::span<const AcceleratorRow> Rows() const override;
};

void SetOwnerMember(CBaseAccelerator& accelerator, CBaseMenu* menu);

} // namespace viewer
