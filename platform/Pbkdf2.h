#pragma once
// PBKDF2 with HMAC-SHA256, by the system's libgcrypt: the process has it
// mapped already (the system's journal library links it), so the password
// check costs no library of its own.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// The key of `secret` under `salt` after `rounds` rounds into `key`
// (`keySize` bytes); false if the library refused, and `key` is then no key.
bool Pbkdf2Sha256(std::string_view secret, const uint8_t* salt, std::size_t saltSize, unsigned long rounds, uint8_t* key,
                  std::size_t keySize);

// Whether two byte runs of `size` are equal, in a time that does not depend
// on where they differ.
bool SameBytes(const uint8_t* a, const uint8_t* b, std::size_t size);

}  // namespace platform
