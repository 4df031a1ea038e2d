/*
 * Splits a text into lower-cased words and picks one by position or by a TESelParam field. Split
 * must run first: it fills words_, which WordAt and SelectField then read. SelectField finds the
 * kBlocks row whose First..Last range holds the field, checks word 1 against that row's model
 * code, and returns the word at the field's offset in the block plus one.
 */
#include "exchange/SelParam.h"

#include <algorithm>

#include "platform/Codec.h"

namespace {

// Counted in characters, not bytes (see CharCount).
constexpr size_t kMaxTextChars = 240;

struct TFieldBlock {
  const char* Code;
  TESelParam First;  // its Name member
  TESelParam Last;
  bool NameAndNumber;  // Name and Nmb pick words 1 and 2
};

// Rows follow the enum's order with disjoint ranges, so a field lies in at most one row; e.g.
// mRk2h_Q1 is offset 2 in its block and picks word 3.
constexpr TFieldBlock kBlocks[] = {
    {"Rp2j", mRp2j_Name, mRp2j_Rsnt10, true}, {"Rp2u", mRp2u_Name, mRp2u_Rsnt10, true},
    {"Rp2h", mRp2h_Name, mRp2h_Rsnt10, true}, {"Rp2a", mRp2a_Name, mRp2a_Ret100, true},
    {"Rp3a", mRp3a_Name, mRp3a_T6, true},     {"Rp3h", mRp3h_Name, mRp3h_T6, true},
    {"Rp6a", mRp6a_Name, mRp6a_Ux, true},     {"Rp6h", mRp6h_Name, mRp6h_T6, true},
    {"Rp8a", mRp8a_Name, mRp8a_R3snt10, true}, {"Rp8j", mRp8j_Name, mRp8j_R3snt10, true},
    {"Rp8h", mRp8h_Name, mRp8h_R3snt10, true}, {"Rk2h", mRk2h_Name, mRk2h_del2, true},
    {"Rk2a", mRk2a_Name, mRk2a_R2, true},     {"Rk2f", mRk2f_Name, mRk2f_R2, true},
    {"Rs2a", mRs2a_Name, mRs2a_P3, false},    {"Rw4a", mRw4a_Name, mRw4a_Rejim, false},
    {"Rw4j", mRw4j_Name, mRw4j_Rejim, false}, {"Rw9a", mRw9a_Name, mRw9a_F, false},
    {"Rw9m", mRw9m_Name, mRw9m_F, false},     {"Rw9n", mRw9n_Name, mRw9n_F, false},
    {"Rw9h", mRw9h_Name, mRw9h_F, false},
};
static_assert(mRw9h_F == 180, "181 fields");

size_t CharCount(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string LowerLatin(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::optional<int32_t> TWordPicker::Split(const std::string& text) {
  // A rejected text returns before the clear, so the previous words stay.
  if (text.empty() || text[0] == ';' || CharCount(text) >= kMaxTextChars) return std::nullopt;
  for (std::string& word : words_) word.clear();
  const std::string s = LowerLatin(text);
  const size_t n = s.size();
  int32_t count = 0;
  size_t pos = s.find_first_not_of(' ');
  if (pos == std::string::npos) pos = n;
  while (pos < n && count < kMaxWords) {
    const size_t end = std::min(s.find(' ', pos), n);
    words_[static_cast<size_t>(count++)] = s.substr(pos, end - pos);
    if (end == n) break;
    pos = s.find_first_not_of(' ', end);
    // E.g. "a b  " gives "a", "b" and one empty word: count 3.
    if (pos == std::string::npos) {
      // Blanks at the end of the text: one empty word.
      if (count < kMaxWords) words_[static_cast<size_t>(count++)].clear();
      break;
    }
  }
  return count;
}

std::string TWordPicker::WordAt(int32_t n) const {
  return n >= 1 && n <= kMaxWords ? words_[static_cast<size_t>(n - 1)] : std::string();
}

std::string TWordPicker::SelectField(TESelParam field) const {
  for (const TFieldBlock& block : kBlocks) {
    if (field < block.First || field > block.Last) continue;
    const int32_t position = field - block.First;  // Name is 0
    if (!platform::SameText(words_[0], block.Code)) return "";
    // Offsets 0 and 1 are Name and Nmb.
    if (position < 2 && !block.NameAndNumber) return "";
    return WordAt(position + 1);
  }
  return "";
}
