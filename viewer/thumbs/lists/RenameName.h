#pragma once
#include "suitelists/RenameName.h"
