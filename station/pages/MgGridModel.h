#pragma once
// The cells of "Мгновенные" (MgGrid): every current value of the station,
// the quality block, the two densitometers, the two viscometers and every
// line, answered from the engine when the grid paints them, with the manual
// input keys and values of the rows that have one.
#include <functional>
#include <vector>

#include "controls/NewGrids.h"
#include "station/Rights.h"

class TQenCalcA;

namespace station {

class MgGridModel : public TGridModel {
  Q_OBJECT

 public:
  // Columns: the row number, the caption, the value and the manual key.
  enum : int { kColValue = 2, kColKey = 3 };

  MgGridModel(TQenCalcA& Engine, std::function<TRights()> Rights, QObject* Parent = nullptr);

  // Rows and captions for the number of lines: CntLines x 14 + 42 rows.
  void SetUp(int CntLines);
  // The leading instruments as the engine holds them now, and every value.
  void Refresh();
  // The row the grid's cursor is on: its mass shows six decimals.
  void SetCurrentRow(int Row);

  // System items 22 and 23 as the last refresh read them.
  int LeadDns() const { return leadDns_; }
  int LeadVsk() const { return leadVsk_; }

  // A row whose value may be replaced by a manual one.
  bool IsKeyRow(int Row) const;
  // The key rows open for manual input at every level.
  static bool InKeyRowsHigh(int Row);
  // Whether the operator may set the manual value and key of a key row.
  bool MayInput(int Row) const;
  // Double click on the key of a key row: 1 becomes 0, anything else 1.
  bool ToggleKey(int Row);

  QString Cell(int Col, int Row) const override;
  // The value of a key row whose key is 1, under the operator's rights.
  bool CanEdit(int Col, int Row) const override;
  // Enter: the manual value, when the text is a number.
  bool Commit(int Col, int Row, const QString& Text) override;

 private:
  enum class TSource { Blank, Date, Time, Head, DnsHead, VskHead, Sum, Bkk, Dns, Vsk, Tpr };
  struct TRowDef {
    QString Caption;
    TSource Source = TSource::Blank;
    int Unit = 0;      // densitometer, viscometer or line
    int Item = 0;      // item of the source's record; also its key
    bool Key = false;  // has a manual key
    bool Mass = false; // the mass, with six decimals while current
    QString Head;      // the head rows' value text
  };

  QString ValueText(const TRowDef& Def, int Row) const;
  double Value(const TRowDef& Def) const;
  int Key(const TRowDef& Def) const;
  void SetKey(const TRowDef& Def, int Key);
  double ManualValue(const TRowDef& Def) const;
  void SetManualValue(const TRowDef& Def, double Value);
  const TRowDef* Def(int Row) const;

  TQenCalcA& engine_;
  std::function<TRights()> rights_;
  std::vector<TRowDef> rows_;  // from row 1
  int currentRow_ = -1;
  int leadDns_ = 0;
  int leadVsk_ = 0;
};

}  // namespace station
