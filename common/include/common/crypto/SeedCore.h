#pragma once

// The SEED block cipher (RFC 4269) on a full 128-bit key; the block's bytes are read and
// written big-endian as the RFC does.

#include <cstdint>

namespace seed {

constexpr int kRoundKeyWords = 32;

void KeySchedule(const uint8_t key[16], uint32_t roundKeys[kRoundKeyWords]);
void EncryptBlock(const uint32_t roundKeys[kRoundKeyWords], uint8_t block[16]);
void DecryptBlock(const uint32_t roundKeys[kRoundKeyWords], uint8_t block[16]);

} // namespace seed
