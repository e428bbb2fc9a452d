#pragma once

// UUID creation. A time-based UUID carries the machine's network address in its node field
// when one can be read; otherwise the node is random and the result says so.

#include "wintypes.h"

using UUID = GUID;
using RPC_STATUS = LONG;

constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_UUID_NO_ADDRESS = 1739;
constexpr RPC_STATUS RPC_S_UUID_LOCAL_ONLY = 1824;

// RPC_S_UUID_LOCAL_ONLY when the node field is random (no network address was found).
RPC_STATUS UuidCreateSequential(UUID* uuid);
// Random (version 4).
RPC_STATUS UuidCreate(UUID* uuid);
