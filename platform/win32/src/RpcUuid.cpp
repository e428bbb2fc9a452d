#include "rpcuuid.h"

#include <uuid/uuid.h>

namespace {

// libuuid gives the bytes in network order; GUID keeps its first three fields in host order.
void FromBytes(const uuid_t bytes, UUID* uuid)
{
    uuid->Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
    uuid->Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
    uuid->Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        uuid->Data4[i] = bytes[8 + i];
}

} // namespace

RPC_STATUS UuidCreateSequential(UUID* uuid)
{
    if (!uuid)
        return RPC_S_UUID_NO_ADDRESS;
    uuid_t bytes;
    uuid_generate_time(bytes);
    FromBytes(bytes, uuid);
    // A made-up node has the multicast bit set, which no network card address has.
    return (bytes[10] & 0x01) ? RPC_S_UUID_LOCAL_ONLY : RPC_S_OK;
}

RPC_STATUS UuidCreate(UUID* uuid)
{
    if (!uuid)
        return RPC_S_UUID_NO_ADDRESS;
    uuid_t bytes;
    uuid_generate_random(bytes);
    FromBytes(bytes, uuid);
    return RPC_S_OK;
}
