#pragma once
// The word picker: a design-time help for writing mapping files. A text (an
// answer line) is split into at most 20 words; a word is then picked by its
// position or by the field of a model's answer line that TESelParam names.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// noDefine, then one block per model: m<model>_Name, m<model>_Nmb and the
// words of that model's answer line in order. A member picks the word at its
// position in the block plus one (Name the first word, the model code).
// The Rk2f block carries the member names of Rk2a; a member picks by its
// position whatever its name.
enum TESelParam : int32_t {
noDefine,
  mRp2j_Name, mRp2j_Nmb, mRp2j_Tx, mRp2j_Rx, mRp2j_Ret100, mRp2j_Ix, mRp2j_Rsnt10,
  mRp2u_Name, mRp2u_Nmb, mRp2u_Tx, mRp2u_Rx, mRp2u_Ret100, mRp2u_Ix, mRp2u_Rsnt10,
  mRp2h_Name, mRp2h_Nmb, mRp2h_Tx, mRp2h_Rx, mRp2h_Ret100, mRp2h_Ix, mRp2h_Rsnt10,
  mRp2a_Name, mRp2a_Nmb, mRp2a_Tx, mRp2a_Rx, mRp2a_Ret100,
  mRp3a_Name, mRp3a_Nmb, mRp3a_Tx, mRp3a_Rx, mRp3a_Ret100, mRp3a_U3, mRp3a_T3, mRp3a_U4, mRp3a_T4, mRp3a_U5,
  mRp3a_T5, mRp3a_U6, mRp3a_T6,
  mRp3h_Name, mRp3h_Nmb, mRp3h_U1, mRp3h_T1, mRp3h_U2, mRp3h_T2, mRp3h_U3, mRp3h_T3, mRp3h_U4, mRp3h_T4,
  mRp3h_U5, mRp3h_T5, mRp3h_U6, mRp3h_T6,
  mRp6a_Name, mRp6a_Nmb, mRp6a_Ux,
  mRp6h_Name, mRp6h_Nmb, mRp6h_U1, mRp6h_T1, mRp6h_U2, mRp6h_T2, mRp6h_U3, mRp6h_T3, mRp6h_U4, mRp6h_T4,
  mRp6h_U5, mRp6h_T5, mRp6h_U6, mRp6h_T6,
  mRp8a_Name, mRp8a_Nmb, mRp8a_I1, mRp8a_I2, mRp8a_I3, mRp8a_R1snt10, mRp8a_R2snt10, mRp8a_R3snt10,
  mRp8j_Name, mRp8j_Nmb, mRp8j_I1, mRp8j_I2, mRp8j_I3, mRp8j_R1snt10, mRp8j_R2snt10, mRp8j_R3snt10,
  mRp8h_Name, mRp8h_Nmb, mRp8h_I1, mRp8h_I2, mRp8h_I3, mRp8h_R1snt10, mRp8h_R2snt10, mRp8h_R3snt10,
  mRk2h_Name, mRk2h_Nmb, mRk2h_Q1, mRk2h_T1, mRk2h_tz, mRk2h_Q2, mRk2h_T2, mRk2h_K1, mRk2h_K2, mRk2h_F1,
  mRk2h_Z100, mRk2h_O1, mRk2h_O2, mRk2h_R1, mRk2h_R2, mRk2h_F2, mRk2h_del1, mRk2h_del2,
  mRk2a_Name, mRk2a_Nmb, mRk2a_Q, mRk2a_T, mRk2a_tz, mRk2a_D1, mRk2a_D2, mRk2a_N, mRk2a_Ti, mRk2a_K1,
  mRk2a_K2, mRk2a_F, mRk2a_Z100, mRk2a_O1, mRk2a_O2, mRk2a_R1, mRk2a_R2,
  mRk2f_Name, mRk2f_Nmb, mRk2f_Q, mRk2f_T, mRk2f_tz, mRk2f_D1, mRk2f_D2, mRk2f_N, mRk2f_Ti, mRk2f_K1,
  mRk2f_K2, mRk2f_F, mRk2f_Z100, mRk2f_O1, mRk2f_O2, mRk2f_R1, mRk2f_R2,
  mRs2a_Name, mRs2a_Nmb, mRs2a_P0, mRs2a_P1, mRs2a_P2, mRs2a_P3,
  mRw4a_Name, mRw4a_Nmb, mRw4a_IzUz, mRw4a_Rejim,
  mRw4j_Name, mRw4j_Nmb, mRw4j_IzUz, mRw4j_Rejim,
  mRw9a_Name, mRw9a_Nmb, mRw9a_N, mRw9a_Ts, mRw9a_F,
  mRw9m_Name, mRw9m_Nmb, mRw9m_N, mRw9m_Ts, mRw9m_F,
  mRw9n_Name, mRw9n_Nmb, mRw9n_N, mRw9n_Ts, mRw9n_F,
  mRw9h_Name, mRw9h_Nmb, mRw9h_N, mRw9h_Ts, mRw9h_F,
};

class TWordPicker {
 public:
  static constexpr int32_t kMaxWords = 20;

  // Splits `text` (lower-cased) at blanks into the words: runs of blanks
  // separate, leading blanks are skipped, blanks at the end add one empty
  // word. Nothing, and the words kept, for a text that is empty, 240
  // characters or longer, or a ";" comment; else the number of words.
  std::optional<int32_t> Split(const std::string& text);
  // Word n (1..20), else empty.
  std::string WordAt(int32_t n) const;
  // The word that `field` names when the first word is its model's code
  // (without regard to case), else empty. Name and Nmb pick nothing for the
  // models Rs2a, Rw4a, Rw4j, Rw9a, Rw9m, Rw9n and Rw9h.
  std::string SelectField(TESelParam field) const;

 private:
  std::array<std::string, kMaxWords> words_;
};
