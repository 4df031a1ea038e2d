#include "station/pages/MgGridModel.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/QenCalcA.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

namespace station {

namespace {

const QString kDashes(25, '-');
const QString kLineDashes(26, '-');

// The rows whose manual value and key an operator above level 2 may set:
// the station's and the quality block's temperature and pressure, each
// densitometer's temperature and density, each viscometer's kinematic
// viscosity, and the temperature and pressure of lines 1 to 4.
constexpr std::array<int, 18> kKeyRowsHigh = {4, 5, 19, 20, 24, 25, 29, 30, 36, 41, 45, 46, 59, 60, 73, 74, 87, 88};

QString Fixed(double Value, int Decimals) {
  return QString::fromStdString(platform::FormatFixed(Value, Decimals, platform::SystemDecimalSeparator()));
}

}  // namespace

MgGridModel::MgGridModel(TQenCalcA& Engine, std::function<TRights()> Rights, QObject* Parent)
    : TGridModel(Parent), engine_(Engine), rights_(std::move(Rights)) {
  SetUp(0);
}

void MgGridModel::SetUp(int CntLines) {
  using S = TSource;
  std::vector<TRowDef> rows;
  auto add = [&](const QString& caption, S source, int unit, int item, bool key, bool mass = false) {
    rows.push_back({caption, source, unit, item, key, mass, {}});
  };
  auto head = [&](const QString& dashes, S source, int unit, const QString& text) {
    rows.push_back({dashes, source, unit, 0, false, false, text});
  };
  add("Дата", S::Date, 0, 0, false);
  add("Время", S::Time, 0, 0, false);
  head(kDashes, S::Head, 0, "    СИКН");
  const char* sum[] = {"tсикн,°C", "Pсикн,МПа", "Nuсикн,сСт", "Dсикн,кг/м3", "D20,кг/м3", "Qv,м3/ч", "Qm,т/ч",
                       "V,м3",     "V20,м3",    "M,т",        "Pmin,МПа",    "Pвх.,МПа",  "Pвых.,МПа", "dP,МПа"};
  for (int item = 0; item < 14; ++item) add(sum[item], S::Sum, 0, item, item < 2, item == 9);
  head(kDashes, S::Head, 0, "    БИК");
  const char* bkk[] = {"tбик,°C", "Pбик,МПа", "Расход,л/мин"};
  for (int item = 0; item < 3; ++item) add(bkk[item], S::Bkk, 0, item, item < 2);
  const char* dns[] = {"Tпл,мкс", "tпл,°C", "Dпл,кг/м3", "D20,кг/м3"};
  for (int unit = 0; unit < 2; ++unit) {
    head(kDashes, S::DnsHead, unit, {});
    for (int item = 0; item < 4; ++item) add(dns[item], S::Dns, unit, item, true);
  }
  const char* vsk[] = {"Mu0,сП", "Поправ.Mu0", "Mu,сП", "Nu,сСт"};
  for (int unit = 0; unit < 2; ++unit) {
    head(kDashes, S::VskHead, unit, {});
    for (int item = 0; item < 4; ++item) add(vsk[item], S::Vsk, unit, item, true);
  }
  const char* tpr[] = {"N,имп", "Tизм,с", "tтпр,°C", "Pтпр,МПа", "F,Гц",   "F/nu,Гц/сСт", "K,имп/м3",
                       "Dтпр,кг/м3", "Qv,м3/ч", "Qm,т/ч", "V,м3", "V20,м3", "M,т"};
  for (int line = 0; line < CntLines; ++line) {
    head(kLineDashes, S::Head, line, " Линия " + QString::number(line + 1));
    for (int item = 0; item < 13; ++item) add(tpr[item], S::Tpr, line, item, item < 4, item == 12);
  }
  rows_ = std::move(rows);
  SetShape(4, static_cast<int>(rows_.size()) + 1, 2, 1);
}

void MgGridModel::Refresh() {
  leadDns_ = engine_.GetCstSum(22);
  leadVsk_ = engine_.GetCstSum(23);
  // The numbers and captions stay; the values and keys are repainted where they changed.
  ColumnsChanged(kColValue, kColKey);
}

void MgGridModel::SetCurrentRow(int Row) {
  if (Row == currentRow_) return;
  const int old = std::exchange(currentRow_, Row);
  for (const int row : {old, Row}) {
    const TRowDef* def = Def(row);
    if (def != nullptr && def->Mass) RowsChanged(row, row);
  }
}

const MgGridModel::TRowDef* MgGridModel::Def(int Row) const {
  if (Row < 1 || Row > static_cast<int>(rows_.size())) return nullptr;
  return &rows_[static_cast<std::size_t>(Row - 1)];
}

bool MgGridModel::IsKeyRow(int Row) const {
  const TRowDef* def = Def(Row);
  return def != nullptr && def->Key;
}

bool MgGridModel::InKeyRowsHigh(int Row) { return std::ranges::find(kKeyRowsHigh, Row) != kKeyRowsHigh.end(); }

bool MgGridModel::MayInput(int Row) const {
  const TRights rights = rights_();
  return IsKeyRow(Row) && (Allows(rights, TRight::ManualInput) ||
                           (Allows(rights, TRight::ManualInputHighRows) && InKeyRowsHigh(Row)));
}

bool MgGridModel::ToggleKey(int Row) {
  if (!MayInput(Row)) return false;
  const TRowDef& def = *Def(Row);
  SetKey(def, Key(def) == 1 ? 0 : 1);
  RowsChanged(Row, Row);
  return true;
}

QString MgGridModel::Cell(int Col, int Row) const {
  if (Row == 0) {
    static const QString heads[] = {"№", "Параметр", "Знач.", "@"};
    return Col >= 0 && Col < 4 ? heads[Col] : QString();
  }
  const TRowDef* def = Def(Row);
  if (def == nullptr) return {};
  switch (Col) {
    case 0: return QString::number(Row);
    case 1: return def->Caption;
    case kColValue: return ValueText(*def, Row);
    case kColKey:
      if (def->Key) return QString::number(Key(*def));
      return Row == 3 ? QString(11, '-') : QString();
    default: return {};
  }
}

QString MgGridModel::ValueText(const TRowDef& Def, int Row) const {
  switch (Def.Source) {
    case TSource::Blank: return {};
    case TSource::Date: return QString::fromStdString(platform::FormatDate(engine_.GetMgnDataDT()));
    case TSource::Time: return QString::fromStdString(platform::FormatTime(engine_.GetMgnDataDT()));
    case TSource::Head: return Def.Head;
    case TSource::DnsHead:
      return (Def.Unit == 0 ? "Плотн.A" : "Плотн.B") + QString(leadDns_ == Def.Unit ? "*" : "");
    case TSource::VskHead:
      return (Def.Unit == 0 ? "Виск.A" : "Виск.B") + QString(leadVsk_ == Def.Unit ? "*" : "");
    default: break;
  }
  // A row on manual input shows the manual value the metering uses.
  if (Def.Key && Key(Def) == 1) return Fixed(ManualValue(Def), 3);
  return Fixed(Value(Def), Def.Mass && Row == currentRow_ ? 6 : 3).left(20);
}

double MgGridModel::Value(const TRowDef& Def) const {
  switch (Def.Source) {
    case TSource::Sum: return engine_.GetMgnDataSum(Def.Item);
    case TSource::Bkk: return engine_.GetMgnComBkk(Def.Item);
    case TSource::Dns: return engine_.GetMgnDataDns(Def.Unit, Def.Item);
    case TSource::Vsk: return engine_.GetMgnDataVsk(Def.Unit, Def.Item);
    case TSource::Tpr: return engine_.GetMgnDataTpr(Def.Unit, Def.Item);
    default: return 0;
  }
}

int MgGridModel::Key(const TRowDef& Def) const {
  switch (Def.Source) {
    case TSource::Sum: return engine_.GetKeySum(Def.Item);
    case TSource::Bkk: return engine_.GetKeyBkk(Def.Item);
    case TSource::Dns: return engine_.GetKeyDns(Def.Unit, Def.Item);
    case TSource::Vsk: return engine_.GetKeyVsk(Def.Unit, Def.Item);
    case TSource::Tpr: return engine_.GetKeyTpr(Def.Unit, Def.Item);
    default: return 0;
  }
}

void MgGridModel::SetKey(const TRowDef& Def, int Key) {
  switch (Def.Source) {
    case TSource::Sum: engine_.SetKeySum(Def.Item, Key); break;
    case TSource::Bkk: engine_.SetKeyBkk(Def.Item, Key); break;
    case TSource::Dns: engine_.SetKeyDns(Def.Unit, Def.Item, Key); break;
    case TSource::Vsk: engine_.SetKeyVsk(Def.Unit, Def.Item, Key); break;
    case TSource::Tpr: engine_.SetKeyTpr(Def.Unit, Def.Item, Key); break;
    default: break;
  }
}

double MgGridModel::ManualValue(const TRowDef& Def) const {
  switch (Def.Source) {
    case TSource::Sum: return engine_.GetValueKeySum(Def.Item);
    case TSource::Bkk: return engine_.GetValueKeyBkk(Def.Item);
    case TSource::Dns: return engine_.GetValueKeyDns(Def.Unit, Def.Item);
    case TSource::Vsk: return engine_.GetValueKeyVsk(Def.Unit, Def.Item);
    case TSource::Tpr: return engine_.GetValueKeyTpr(Def.Unit, Def.Item);
    default: return 0;
  }
}

void MgGridModel::SetManualValue(const TRowDef& Def, double Value) {
  switch (Def.Source) {
    case TSource::Sum: engine_.SetValueKeySum(Def.Item, Value); break;
    case TSource::Bkk: engine_.SetValueKeyBkk(Def.Item, Value); break;
    case TSource::Dns: engine_.SetValueKeyDns(Def.Unit, Def.Item, Value); break;
    case TSource::Vsk: engine_.SetValueKeyVsk(Def.Unit, Def.Item, Value); break;
    case TSource::Tpr: engine_.SetValueKeyTpr(Def.Unit, Def.Item, Value); break;
    default: break;
  }
}

bool MgGridModel::CanEdit(int Col, int Row) const {
  return Col == kColValue && MayInput(Row) && Key(*Def(Row)) == 1;
}

bool MgGridModel::Commit(int Col, int Row, const QString& Text) {
  if (!CanEdit(Col, Row)) return false;
  const std::optional<double> value = platform::ParseReal(Text.toStdString(), platform::SystemDecimalSeparator());
  if (!value) {
    emit Refused(QString("Ручное значение не принято: \"%1\" не число").arg(Text));
    return false;
  }
  SetManualValue(*Def(Row), *value);
  return true;
}

}  // namespace station
