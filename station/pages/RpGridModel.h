#pragma once
// The cells of "Накопленные" (RpGrid): one slot of a report ring of the
// station or of one line, its time stamp and its eleven accumulated values,
// answered from the engine when the grid paints them.
#include "controls/NewGrids.h"
#include "platform/StringList.h"

class TQenCalcA;

namespace station {

class RpGridModel : public TGridModel {
  Q_OBJECT

 public:
  // PeriodNames: the names of the sections 0..6, as the window keeps them.
  RpGridModel(const TQenCalcA& Engine, const platform::TStringList& PeriodNames, QObject* Parent = nullptr);

  // Section 0..6 (the report ranges), page (ring slot, 0 the newest), device
  // (0 the station, n line n).
  int Section() const { return section_; }
  int Page() const { return page_; }
  int Device() const { return device_; }
  void SetSection(int Section);
  void SetPage(int Page);
  void SetDevice(int Device);
  // The section's last page: its ring's size less one, at least 0.
  int LastPage() const;

  QString Cell(int Col, int Row) const override;

 private:
  const TQenCalcA& engine_;
  const platform::TStringList& periodNames_;
  int section_ = 0;
  int page_ = 0;
  int device_ = 0;
};

}  // namespace station
