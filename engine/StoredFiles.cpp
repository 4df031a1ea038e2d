#include "engine/StoredFiles.h"

#include <QCryptographicHash>
#include <algorithm>

namespace qen {

bool TStoredFiles::Due(const std::string& path, const std::string& bytes) const {
  const auto it = last_.find(path);
  return it == last_.end() || it->second != DigestOf(bytes);
}

void TStoredFiles::Holds(const std::string& path, const std::string& bytes) {
  last_[path] = DigestOf(bytes);
}

// Qt's own BLAKE2b: the crypto library's digest would set up its providers
// at the first load, megabytes the program then keeps for its whole life;
// and of Qt's digests this one costs least (a quarter of SHA-256's time),
// which the report rings, read at every start and digested at every save,
// feel.
TStoredFiles::TDigest TStoredFiles::DigestOf(const std::string& bytes) {
  const QByteArray sum = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                 QCryptographicHash::Blake2b_256);
  TDigest digest{};
  std::copy_n(sum.begin(), std::min<std::size_t>(digest.size(), static_cast<std::size_t>(sum.size())), digest.begin());
  return digest;
}

}  // namespace qen
