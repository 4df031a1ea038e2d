#include "station/LamTraffic.h"

#include <mutex>

#include "exchange/FelLam.h"

namespace station {

void TLamTraffic::Take(TFelLam& Lam, int v) {
  std::lock_guard<std::recursive_mutex> lock(Lam.Lock);
  const auto take = [&Lam](platform::TStringList& Into, const platform::TStringList& List, const char* Caption) {
    Lam.ShowList = List;
    Lam.ShowList.Insert(0, Caption);
    Into = Lam.ShowList;
  };
  if (v == 0) {
    take(PriemFromLam, Lam.PriemFromLam, "Прием от модулей ЛАМ");
    take(SendToClient, Lam.SendToClient, "Передача клиенту");
  } else if (v == 1) {
    take(PriemFromClient, Lam.PriemFromClient, "Прием от клиента");
    take(SendToLam, Lam.SendToLam, "Передача модулям ЛАМ");
  }
}

}  // namespace station
