#pragma once
// The stored form of one password slot (21 bytes): a form byte, a 4-byte
// random salt and the first 16 bytes of PBKDF2-HMAC-SHA256 of the password's
// first 20 Windows-1251 characters. An empty password is a slot of zeros,
// which nothing matches. Nothing in a slot shows the password, and two slots
// of the same password differ.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Records.h"
#include "platform/StationFiles.h"

namespace qen {

using TParolSlot = std::array<uint8_t, TParolTable::kSlotSize>;

// Characters of a password that count.
constexpr std::size_t kParolChars = 20;

// The slot of a password (UTF-8 text).
TParolSlot CodeParolSlot(std::string_view password);

// Whether a slot holds the password; never for an empty password or an empty slot.
bool SlotHolds(const TParolSlot& slot, std::string_view password);

// A slot in the older form (the password's characters scrambled, zeros after
// them) is turned into the stored form; empty and stored-form slots stay.
void UpgradeSlot(TParolSlot& slot);

// The station's master password: a setting made when the station is set up,
// five decimal digits on the first line of this file.
inline constexpr const char* kMasterSettingFile =
    platform::StationFile(platform::TFileHome::Named, "c:\\Fel\\Qen\\QenMaster.cfg");

// The master password setting as read: the password, or nothing and the
// alarm line that says why. A file that group or others may read or write is
// refused as a whole (its digits may be known), like one that is missing or
// holds anything but five decimal digits.
struct TMasterSetting {
  std::optional<std::string> Password;
  std::string Problem;
  bool Refused = false;  // a file there, refused for who may use it
};
TMasterSetting ReadMasterPassword();

}  // namespace qen
