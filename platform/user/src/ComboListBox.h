#pragma once

#include "winuser.h"

namespace user::ctl {
// The drop-down list of a combo box: a "ListBox" with LBS_COMBOBOX whose creation parameter
// is the combo box, told about picks through WM_COMMAND with LBN_SELCHANGE (button released
// on an item) and LBN_SELCANCEL (pressed away from it).
inline constexpr WCHAR kComboListClass[] = u"ComboLBox";
} // namespace user::ctl
