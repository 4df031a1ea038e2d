#include "engine/StoredFiles.h"

#include <openssl/evp.h>

namespace qen {

bool TStoredFiles::Due(const std::string& path, const std::string& bytes) const {
  const auto it = last_.find(path);
  if (it == last_.end()) return true;
  const std::optional<TDigest> digest = DigestOf(bytes);
  return !digest || it->second != *digest;
}

void TStoredFiles::Holds(const std::string& path, const std::string& bytes) {
  if (const std::optional<TDigest> digest = DigestOf(bytes)) last_[path] = *digest;
  else last_.erase(path);
}

std::optional<TStoredFiles::TDigest> TStoredFiles::DigestOf(const std::string& bytes) {
  TDigest digest{};
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), nullptr, EVP_sha256(), nullptr) != 1) return std::nullopt;
  return digest;
}

}  // namespace qen
