#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Pbkdf2.h"

namespace {

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) out += {kDigits[b >> 4], kDigits[b & 15]};
  return out;
}

}  // namespace

// Published PBKDF2-HMAC-SHA256 vectors (those of the scrypt paper's RFC and
// the widely used set after RFC 6070), with a zero byte in the password and
// salt and a key shorter than one block as the password slots have.
TEST(Pbkdf2, PublishedVectors) {
  const struct {
    std::string password, salt;
    unsigned long rounds;
    const char* key;
  } cases[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
      {"password", "salt", 1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
      {"password", "salt", 4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, "89b69d0516f829893c696226650a8687"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> key(std::string(c.key).size() / 2);
    ASSERT_TRUE(platform::Pbkdf2Sha256(c.password, reinterpret_cast<const uint8_t*>(c.salt.data()), c.salt.size(),
                                       c.rounds, key.data(), key.size()));
    EXPECT_EQ(Hex(key), c.key) << c.password << " " << c.rounds;
  }
}

TEST(Pbkdf2, SameBytesOnlyWhenEveryByteIs) {
  const uint8_t a[] = {1, 2, 3, 4}, b[] = {1, 2, 3, 4}, firstDiffers[] = {0, 2, 3, 4}, lastDiffers[] = {1, 2, 3, 5};
  EXPECT_TRUE(platform::SameBytes(a, b, 4));
  EXPECT_FALSE(platform::SameBytes(a, firstDiffers, 4));
  EXPECT_FALSE(platform::SameBytes(a, lastDiffers, 4));
}
