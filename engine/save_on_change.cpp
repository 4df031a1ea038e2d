// Saving on change: what the operator, the automation clients and the
// module line change is on disk within a second, so that a process killed
// or a power cut loses at most the last second. Once a second, from the end
// of the start-up load on, each file of the set below is written whole
// (atomically) when its bytes differ from those it was last written with or
// read as. The report rings and print records are written by the cycles
// that close their periods; the open records and the sampler count by the
// window after every cycle.
//
// A file of the run flag marks a run whose shutdown save has not happened:
// the next start finds it and says so in the alarm list.
#include <QTimer>
#include <cstdio>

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
  struct TChanged {
    const char* File;
    std::string Bytes;
    mode_t NewMode;
  };
  const TChanged files[] = {
      {qen::kQenConstBin, ConstFileBytes(), platform::kNewFileOwnerOnly},
      {qen::kExtCnstBin, ExtCnstBytes(), platform::kNewFileShared},
      {qen::kQenIzmenBin, qen::WriteListStream(D.ListIzmen.Text()), platform::kNewFileShared},
      {qen::kQenAlarmBin, qen::WriteListStream(D.ListAlarm.Text()), platform::kNewFileShared},
      {qen::kQenPathFileTxt, platform::ToCp1251(D.ListPathFile.Text()), platform::kNewFileShared},
      {qen::kQenAliasPrtTxt, platform::ToCp1251(D.ListAliasPrt.Text()), platform::kNewFileShared},
  };
  // A write that fails says so once; the file then waits for the next save
  // of it that is asked for (at shutdown at the latest), so that a folder
  // that cannot be written does not fill the alarm list line by line.
  for (const TChanged& f : files)
    if (Files.Due(platform::MapPath(f.File), f.Bytes)) WriteBinFile(f.File, f.Bytes, f.NewMode);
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
