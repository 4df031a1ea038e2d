// Saving on change: what the operator, the automation clients and the
// module line change is on disk within a second, so that a process killed
// or a power cut loses at most the last second. Once a second, from the end
// of the start-up load on, each file of the set below is written whole
// (atomically) when its bytes differ from those it was last written with or
// read as; a check that finds nothing changed writes nothing and builds no
// list. The report rings and print records are written by the cycles that
// close their periods; the open records and the sampler count by the
// window after every cycle.
//
// A file of the run flag marks a run whose shutdown save has not happened:
// the next start finds it and says so in the alarm list.
#include <QTimer>
#include <cstdio>
#include <iterator>
#include <tuple>

#include "engine/FileNames.h"
#include "engine/ListStream.h"
#include "engine/QenCalcA.h"
#include "platform/Codec.h"
#include "platform/FileIo.h"
#include "platform/Paths.h"

namespace {

constexpr int kSaveIntervalMs = 1000;

}  // namespace

void TQenCalcA::StartSavingOnChange() {
  if (SaveTimer == nullptr) {
    SaveTimer = new QTimer(this);
    connect(SaveTimer, &QTimer::timeout, this, [this] { SaveChanges(); });
  }
  SaveTimer->start(kSaveIntervalMs);
}

void TQenCalcA::SaveChanges() {
  // The constants and the sampler control are small records: their bytes
  // are built and compared. A write that fails names its file once and is
  // tried again at the next second.
  WriteBinFile(qen::kQenConstBin, ConstFileBytes(), platform::kNewFileOwnerOnly, TSave::IfChanged);
  WriteBinFile(qen::kExtCnstBin, ExtCnstBytes(), platform::kNewFileShared, TSave::IfChanged);
  // A list is looked at only when it changed since its file last held it.
  struct TList {
    const platform::TStringList& List;
    const char* File;
    std::string (*Bytes)(const platform::TStringList&);
  };
  const TList lists[] = {
      {D.ListIzmen, qen::kQenIzmenBin, ListFileBytes},
      {D.ListAlarm, qen::kQenAlarmBin, ListFileBytes},
      {D.ListPathFile, qen::kQenPathFileTxt, TextListBytes},
      {D.ListAliasPrt, qen::kQenAliasPrtTxt, TextListBytes},
  };
  static_assert(std::size(lists) == std::tuple_size_v<decltype(ListsChecked)>);
  for (std::size_t i = 0; i < std::size(lists); ++i) {
    const uint64_t changes = lists[i].List.Changes();
    if (changes == ListsChecked[i]) continue;
    if (WriteBinFile(lists[i].File, lists[i].Bytes(lists[i].List), platform::kNewFileShared, TSave::IfChanged))
      ListsChecked[i] = changes;
  }
}

void TQenCalcA::MarkRunning() {
  if (RunMarked) return;
  RunMarked = true;
  if (platform::PathPresent(platform::MapPath(qen::kQenRunFlg)))
    AddAlarmLine("Предыдущий сеанс завершён без сохранения данных! ");
  WriteStoredFile(qen::kQenRunFlg, "");
}

void TQenCalcA::ClearRunMark() {
  // Only a run that made its shutdown save leaves no flag behind.
  if (RunMarked && SavedAll) std::remove(platform::MapPath(qen::kQenRunFlg).c_str());
}
