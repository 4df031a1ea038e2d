#include "platform/Pbkdf2.h"

#include <gcrypt.h>

namespace platform {
namespace {

// The library is set up once for the process, unless the journal library or
// another user did it first. Derivation needs no secure memory, whose pool
// would only add locked pages.
bool LibraryReady() {
  static const bool ready = [] {
    if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return true;
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

}  // namespace

bool Pbkdf2Sha256(std::string_view secret, const uint8_t* salt, std::size_t saltSize, unsigned long rounds, uint8_t* key,
                  std::size_t keySize) {
  return LibraryReady() && rounds > 0 &&
         gcry_kdf_derive(secret.data(), secret.size(), GCRY_KDF_PBKDF2, GCRY_MD_SHA256, salt, saltSize, rounds, keySize,
                         key) == 0;
}

bool SameBytes(const uint8_t* a, const uint8_t* b, std::size_t size) {
  // Read through volatile, so that no byte's difference can end the loop early.
  const volatile uint8_t* x = a;
  const volatile uint8_t* y = b;
  uint8_t differ = 0;
  for (std::size_t i = 0; i < size; ++i) differ |= static_cast<uint8_t>(x[i] ^ y[i]);
  return differ == 0;
}

}  // namespace platform
