/*
 * Supplies an empty RegisterCommonControlClasses, so calling it registers no window classes.
 */
#include "controls.h"
namespace user::detail {
void RegisterCommonControlClasses() {}
}
