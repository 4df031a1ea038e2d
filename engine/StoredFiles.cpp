#include "engine/StoredFiles.h"

#include <QCryptographicHash>
#include <algorithm>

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

// Qt's own SHA-256: the crypto library's digest would set up its providers
// at the first load, megabytes the program then keeps for its whole life.
std::optional<TStoredFiles::TDigest> TStoredFiles::DigestOf(const std::string& bytes) {
  const QByteArray sum = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                 QCryptographicHash::Sha256);
  TDigest digest{};
  if (sum.size() != static_cast<qsizetype>(digest.size())) return std::nullopt;
  std::copy(sum.begin(), sum.end(), digest.begin());
  return digest;
}

}  // namespace qen
