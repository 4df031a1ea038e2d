#pragma once
// The alarm sounds. The station plays nothing itself: after each pass of the
// state panels it writes the WAV files of the alarms that are on into
// "c:\Fel\Qen\SndList.txt" for an outside player, then keeps quiet for as
// long as the listed sounds last plus one second, during which the list is
// not rewritten.
//
// A pass: BeginPass; QueueSound for each alarm kind that is on, ResetCount
// for each that is off; WriteSoundList.
//
// A sound file that is no usable WAV file, or a list that cannot be
// written, is said once in the alarm list and the pass goes on as if the
// file were missing; the window's refresh never stops on it.
#include <QObject>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "platform/StringList.h"
#include "platform/StationFiles.h"
#include "station/Wave.h"

class QTimer;

namespace station {

// Alarm kinds 1..13; kind 1 ("Внимание") sounds before any other.
inline constexpr int kSoundKinds = 13;
inline constexpr int kAttentionKind = 1;
inline constexpr const char* kSndListTxt = platform::StationFile(platform::TFileHome::Named, "c:\\Fel\\Qen\\SndList.txt");
// The play cell of a sound that plays.
inline constexpr char kPlayYes[] = "Да";
inline constexpr char kPlayNo[] = "Нет";

// What the operator chose for one alarm kind.
struct TSoundRow {
  std::string File;   // the WAV file, as typed
  std::string Play;   // kPlayYes to play it
  std::string Count;  // how many times, in count mode
  bool operator==(const TSoundRow&) const = default;
};

// "Критерий воспроизведения": "Всё время", "*Заданное число раз", or neither
// (nothing is listed).
enum class TPlayMode { Always, Counted, None };

class AlarmSounds : public QObject {
  Q_OBJECT

 public:
  // Timer: the window's quiet-window timer. Report: a line for the alarm list.
  AlarmSounds(QTimer& Timer, std::function<void(const std::string&)> Report, QObject* Parent = nullptr);

  // The operator's choices, rows 1..13 by alarm kind.
  std::array<TSoundRow, kSoundKinds + 1> Rows;
  TPlayMode Mode = TPlayMode::Always;

  // The counters to 0, the WAV reader made, sounds allowed.
  void Start();
  void FreeWaveReader();

  void BeginPass();
  // Lists kind 1..13 when its file and play cell say so and its count
  // allows it; counts the play while sounds are allowed.
  void QueueSound(int Kind);
  // The alarm went off, or its count was entered anew.
  void ResetCount(int Kind);
  // Lists kind 1 in front of any other sound, then, while sounds are
  // allowed, writes the list and starts the quiet window.
  void WriteSoundList();
  // The quiet window is over.
  void Timer1Timer();

  const platform::TStringList& SndList() const { return sndList_; }
  // The listed sounds' seconds.
  int64_t SndTotal() const { return sndTotal_; }
  int SndCount(int Kind) const { return sndCount_[static_cast<std::size_t>(Kind)]; }
  bool SoundsAllowed() const { return soundsAllowed_; }

 private:
  // The plays of Kind allowed in count mode: its count cell, 100 when that
  // is not a number.
  int Limit(int Kind) const;
  // Seconds of a WAV file; a file that is no usable WAV file is said once.
  std::optional<int> Duration(const std::string& File, const std::string& Path);

  QTimer& timer_;
  std::function<void(const std::string&)> report_;
  platform::TStringList sndList_;
  int64_t sndTotal_ = 0;
  std::array<int, kSoundKinds + 1> sndCount_{};
  bool soundsAllowed_ = false;
  std::optional<TWave> sndWave_;
  // Files said to be unusable, until they read well again; the list's own
  // failure likewise, until it is written again.
  std::set<std::string> badFiles_;
  bool listFailed_ = false;
};

}  // namespace station
