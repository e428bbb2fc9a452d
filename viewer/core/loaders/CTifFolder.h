#pragma once

// Shared with the editor; it lives in the suitelists module.
#include "suitelists/CTifFolder.h"
