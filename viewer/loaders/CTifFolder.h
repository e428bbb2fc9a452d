#pragma once

// Shared with the editor; it lives in the thumbloader module.
#include "thumbloader/CTifFolder.h"
