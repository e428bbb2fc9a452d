#pragma once

// The popup menus' anchor rule is the viewer core's.

#include "core/control/MonitorPoint.h"
