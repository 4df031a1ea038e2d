#include "engine/ParolHash.h"

#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "engine/Scramble.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Pbkdf2.h"
#include "platform/Paths.h"

namespace qen {
namespace {

// Form byte of a hashed slot. Unscrambled it is the control character 1,
// which no typed password begins with, so an older-form slot never starts
// with it.
constexpr uint8_t kHashForm = kScrambleByte ^ 0x01;
constexpr std::size_t kSaltSize = 4;
constexpr std::size_t kKeySize = TParolTable::kSlotSize - 1 - kSaltSize;
// The check runs on every keystroke of the password panel, over up to ten
// slots: 10000 rounds keep one slot near 3 ms.
constexpr int kRounds = 10000;
// A setting file of five digits has no need of more.
constexpr std::size_t kMostSettingBytes = 4096;

// The characters that count, as the station's files store text.
std::string Counted(std::string_view password) {
  std::string bytes = platform::ToCp1251(password);
  if (bytes.size() > kParolChars) bytes.resize(kParolChars);
  return bytes;
}

bool IsEmpty(const TParolSlot& slot) {
  return std::all_of(slot.begin(), slot.end(), [](uint8_t b) { return b == 0; });
}

// The key of the counted characters under the slot's salt into `key`.
bool DeriveKey(const std::string& counted, const uint8_t* salt, uint8_t* key) {
  return platform::Pbkdf2Sha256(counted, salt, kSaltSize, kRounds, key, kKeySize);
}

TParolSlot SlotOfCounted(const std::string& counted) {
  TParolSlot slot{};
  if (counted.empty()) return slot;
  std::random_device random;
  slot[0] = kHashForm;
  for (std::size_t i = 0; i < kSaltSize; ++i) slot[1 + i] = static_cast<uint8_t>(random());
  if (!DeriveKey(counted, &slot[1], &slot[1 + kSaltSize])) slot.fill(0);
  return slot;
}

}  // namespace

TParolSlot CodeParolSlot(std::string_view password) { return SlotOfCounted(Counted(password)); }

bool SlotHolds(const TParolSlot& slot, std::string_view password) {
  const std::string counted = Counted(password);
  if (counted.empty() || slot[0] != kHashForm) return false;
  uint8_t key[kKeySize];
  return DeriveKey(counted, &slot[1], key) && platform::SameBytes(key, &slot[1 + kSaltSize], kKeySize);
}

void UpgradeSlot(TParolSlot& slot) {
  if (slot[0] == kHashForm || IsEmpty(slot)) return;
  std::string counted;
  for (std::size_t i = 0; i < kParolChars && slot[i] != 0; ++i) counted.push_back(static_cast<char>(slot[i]));
  slot = SlotOfCounted(Scramble(counted));
}

TMasterSetting ReadMasterPassword() {
  const std::string path = platform::MapPath(kMasterSettingFile);
  const std::string notSet = std::string("Мастер-пароль не задан: ") + kMasterSettingFile;
  struct stat st{};
  std::string bytes;
  if (::stat(path.c_str(), &st) != 0 || platform::ReadFileWhole(path, bytes, kMostSettingBytes) != 0)
    return {std::nullopt, notSet};
  if ((st.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0)
    return {std::nullopt, std::string("Мастер-пароль не принят: файл доступен другим пользователям: ") + kMasterSettingFile,
            true};
  const std::size_t end = bytes.find_first_of("\r\n");
  std::string_view line = std::string_view(bytes).substr(0, end);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  if (line.size() != 5 || !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {std::nullopt, notSet};
  return {std::string(line), {}};
}

}  // namespace qen
