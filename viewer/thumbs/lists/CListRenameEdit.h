#pragma once
#include "suitelists/CListRenameEdit.h"
