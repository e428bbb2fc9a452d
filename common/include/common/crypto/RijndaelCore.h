#pragma once

// Rijndael block transforms shared by CRijndael2 and RijndaelCipher. Round keys are
// big-endian words, Nb words per round. Decryption keys are in the form of the equivalent
// inverse cipher: round order reversed, inverse MixColumns applied to the inner rounds.

#include <cstdint>

namespace rijndael {

constexpr int kMaxRounds = 14;
constexpr int kMaxColumns = 8;
constexpr int kMaxRoundKeyWords = (kMaxRounds + 1) * kMaxColumns;

// keyWords and columns are 4, 6 or 8. Returns the round count (max of both + 6).
int ExpandKey(const uint8_t* key, int keyWords, int columns, uint32_t* encKeys);
void MakeDecryptionKeys(const uint32_t* encKeys, int rounds, int columns, uint32_t* decKeys);

// 16-byte blocks through the round tables.
void Encrypt16(const uint32_t* encKeys, int rounds, const uint8_t* in, uint8_t* out);
void Decrypt16(const uint32_t* decKeys, int rounds, const uint8_t* in, uint8_t* out);

// Any block width (4, 6 or 8 columns), byte by byte.
void EncryptGeneric(const uint32_t* encKeys, int rounds, int columns, const uint8_t* in, uint8_t* out);
void DecryptGeneric(const uint32_t* decKeys, int rounds, int columns, const uint8_t* in, uint8_t* out);

} // namespace rijndael
