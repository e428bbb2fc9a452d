#include "controls.h"
namespace user::detail {
void RegisterListBoxClasses() {}
void RegisterComboBoxClass() {}
void RegisterCommonControlClasses() {}
}
