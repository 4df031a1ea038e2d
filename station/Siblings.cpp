// The programs beside the station: the prover program, the comparison
// program and the mimic diagram. The operator switches each on and off in
// the check list of "Дополнительные"; while one is on, every data cycle
// pushes its data to it, and its events come back as form messages.
//
// No call waits for its answer: what depends on an answer (the line a
// program reports) runs when the answer comes. A program that cannot be
// reached when ticked stays ticked without a client; one that fails later
// (ends, or leaves a call unanswered) is switched off, its item unticked,
// and the alarm list says which.
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <cstdint>

#include "engine/QenCalcA.h"
#include "engine/WordHelpers.h"
#include "automation/AutomationClient.h"
#include "platform/Numbers.h"
#include "station/Siblings.h"
#include "station/UQen.h"
#include "station/pages/DopPage.h"

namespace {

const char* const kItemCaptions[] = {"Модуль ТПУ", "Модуль сличения", "Мнемосхемы", "Модуль сети"};

const platform::AutomationClass* const kItemClasses[] = {&platform::kAutoVdr, &platform::kAutoZelbo,
                                                         &platform::kAutoDerva};

// The event of the comparison program and the mimic diagram that they close.
constexpr int kClosingEvent = 100;

// A number that names no line a station can have is taken as no number.
int KnownLine(int64_t line) { return line >= 0 && line <= qen::kMaxTpr ? static_cast<int>(line) : -1; }

}  // namespace

namespace siblings {

int ProverLine(const std::string& reply) {
  const double value = StrToFloatWithDefault(reply, -1);
  return KnownLine(std::isnan(value) ? -1 : platform::RoundHalfEven(value));
}

int ComparisonLine(const std::string& reply) { return KnownLine(platform::ParseInt(reply).value_or(-1)); }

}  // namespace siblings

void TFQen::BuildSiblingList() {
  UstCheckListBox = new QListWidget;
  for (const char* caption : kItemCaptions) {
    auto* item = new QListWidgetItem(QString::fromUtf8(caption), UstCheckListBox);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // As large as its four items with their check boxes, in the font it has.
  UstCheckListBox->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  UstCheckListBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Until a password is accepted.
  UstCheckListBox->setEnabled(false);
  connect(UstCheckListBox, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    UstCheckListBoxClickCheck(UstCheckListBox->row(item), item->checkState() == Qt::Checked);
  });
}

void TFQen::PlaceSiblingList() {
  auto* page = qobject_cast<QVBoxLayout*>(Dop->layout());
  page->addWidget(new QLabel(QStringLiteral("Запустить / Закрыть:  ")));
  page->addWidget(UstCheckListBox);
  page->addStretch();
}

// ---- The check list ----------------------------------------------------------------------------------

void TFQen::UstCheckListBoxClickCheck(int Index, bool Checked) {
  switch (Index) {
    case kItemVdr:
      ConnectVdr(Checked);
      if (!Checked) {
        VdrActive = 0;
        VdrLine = 0;
        QenCalc1->SetNumPovTpr(-1);
      }
      break;
    case kItemZelbo:
      ConnectZelbo(Checked);
      ZelboActive = Checked && AutoZelbo1 != nullptr ? 1 : 0;
      if (!Checked) ZelboLine = 0;
      break;
    case kItemDerva: ConnectDerva(Checked); break;
    default: break;
  }
}

void TFQen::Untick(int Item) {
  const QSignalBlocker quiet(UstCheckListBox);
  UstCheckListBox->item(Item)->setCheckState(Qt::Unchecked);
}

void TFQen::ConnectVdr(bool Connect) {
  if (Connect) {
    NewSibling(kItemVdr, [this](int v) { PostQenRefresh(kVdrEvent, v); });
    return;
  }
  if (AutoCltVdr1 != nullptr) VdrWantsData = false;
  DropSibling(kItemVdr);
}

void TFQen::ConnectZelbo(bool Connect) {
  if (Connect) {
    NewSibling(kItemZelbo, [this](int ind) {
      if (ind == kClosingEvent) LetGoOfClosing(kItemZelbo);
      PostQenRefresh(kZelboEvent, ind);
    });
  } else {
    DropSibling(kItemZelbo);
  }
}

void TFQen::ConnectDerva(bool Connect) {
  if (Connect) {
    NewSibling(kItemDerva, [this](int ind) {
      if (ind == kClosingEvent) LetGoOfClosing(kItemDerva);
      // 105, the program is ready, needs nothing.
      if (ind != 105) PostQenRefresh(kDervaEvent, ind);
    });
  } else {
    DropSibling(kItemDerva);
  }
}

// A program that says it closes may be gone before its event is handled:
// its client lets go at once, so that its end is no failure.
void TFQen::LetGoOfClosing(int Item) {
  if (platform::AutomationClient* client = Sibling(Item)) client->Disconnect();
}

// ---- Clients -------------------------------------------------------------------------------------------

platform::AutomationClient*& TFQen::Sibling(int Item) {
  return Item == kItemVdr ? AutoCltVdr1 : Item == kItemZelbo ? AutoZelbo1 : AutoDerva1;
}

void TFQen::NewSibling(int Item, std::function<void(int)> OnEvent) {
  DropSibling(Item);
  auto* client = new platform::AutomationClient(*kItemClasses[Item], this);
  connect(client, &platform::AutomationClient::RefreshData, this, std::move(OnEvent));
  connect(client, &platform::AutomationClient::ConnectFailed, this,
          [this, Item, client] { SiblingUnreachable(Item, client); });
  connect(client, &platform::AutomationClient::CallFailed, this, [this, Item, client] { SiblingFailed(Item, client); });
  Sibling(Item) = client;
  client->Connect();
}

void TFQen::DropSibling(int Item) {
  platform::AutomationClient*& client = Sibling(Item);
  if (client == nullptr) return;
  client->Disconnect();
  // Not at once: it may be the client whose signal is being handled.
  client->deleteLater();
  client = nullptr;
  if (Item == kItemVdr) vdrLineAsked_ = false;
  if (Item == kItemZelbo) zelboLineAsked_ = false;
}

void TFQen::SiblingUnreachable(int Item, platform::AutomationClient* Client) {
  if (Sibling(Item) != Client) return;
  DropSibling(Item);
  if (Item == kItemZelbo) ZelboActive = 0;
}

void TFQen::SiblingFailed(int Item, platform::AutomationClient* Client) {
  if (Sibling(Item) != Client) return;
  Untick(Item);
  UstCheckListBoxClickCheck(Item, false);
  QenCalc1->NotifyAlarmLine(std::string("Нет связи с программой \"") + kItemCaptions[Item] + "\", она отключена");
}

// ---- Prover -------------------------------------------------------------------------------------------

void TFQen::AskVdrLine(bool Mark, std::function<void()> Then) {
  if (AutoCltVdr1 == nullptr) return;
  AutoCltVdr1->Call(QStringLiteral("GetStrData"), "GetCstPvr 1",
                    [this, Mark, Then = std::move(Then)](const std::string& reply) {
                      VdrLine = siblings::ProverLine(reply);
                      if (Mark) QenCalc1->SetNumPovTpr(VdrLine - 1);
                      Then();
                    });
}

void TFQen::SendVdr(const std::string& Command) {
  if (AutoCltVdr1 != nullptr) AutoCltVdr1->Call(QStringLiteral("SetStrData"), Command);
}

void TFQen::VdrEvent(int v) {
  switch (v) {
    case 1:
      VdrWantsData = true;
      VdrActive = 1;
      break;
    case 2:
      if (!VdrWantsData) break;
      AskVdrLine(true, [this] { SendVdr("SetZavNumTpr " + std::to_string(QenCalc1->GetCstTpr(VdrLine - 1, 0))); });
      break;
    case 10: {
      if (!VdrWantsData) break;
      const auto sendAbc = [this] {
        SendVdr("SetStrAbcTpr " + QenCalc1->GetStrData("GetKoefTpr " + std::to_string(VdrLine - 1)));
      };
      if (VdrLine <= 0) AskVdrLine(false, sendAbc);
      else sendAbc();
      break;
    }
    default: break;
  }
}

std::string TFQen::MakeStrDataTpr() const {
  const char sep = QenCalc1->D.DecSep;
  std::string text;
  for (const double value : {QenCalc1->GetMgnDataTpr(VdrLine - 1, 2), QenCalc1->GetMgnDataTpr(VdrLine - 1, 3),
                             QenCalc1->GetMgnDataSum(2), QenCalc1->GetMgnDataSum(4)})
    text += platform::FormatG12(value, sep) + "\r\n";
  return text;
}

void TFQen::PushVdr() {
  if (VdrActive <= 0 || !VdrWantsData || AutoCltVdr1 == nullptr || !AutoCltVdr1->IsConnected()) return;
  const auto sendData = [this] { SendVdr("SetStrDataTpr " + MakeStrDataTpr()); };
  if (VdrLine > 0) {
    sendData();
    return;
  }
  // This cycle's data go once the line is known; a cycle that comes
  // before the answer sends nothing.
  if (vdrLineAsked_) return;
  vdrLineAsked_ = true;
  AskVdrLine(true, [this, sendData] {
    vdrLineAsked_ = false;
    sendData();
  });
}

// ---- Comparison program -------------------------------------------------------------------------------

void TFQen::AskZelboLine(std::function<void()> Then) {
  if (AutoZelbo1 == nullptr) return;
  AutoZelbo1->Call(QStringLiteral("GetStrData"), "GetNumSlichTpr",
                   [this, Then = std::move(Then)](const std::string& reply) {
                     ZelboLine = siblings::ComparisonLine(reply);
                     Then();
                   });
}

void TFQen::SendZelboCst() {
  if (AutoZelbo1 == nullptr) return;
  AutoZelbo1->Call(QStringLiteral("SetStrData"),
                   "SetCstForSlich " + QenCalc1->GetStrData("GetCstForSlich " + std::to_string(ZelboLine - 1)));
}

void TFQen::ZelboEvent(int v) {
  switch (v) {
    case 1: AskZelboLine([this] { SendZelboCst(); }); break;
    case kClosingEvent:
      Untick(kItemZelbo);
      ConnectZelbo(false);
      ZelboActive = 0;
      ZelboLine = 0;
      break;
    default: break;
  }
}

void TFQen::PushZelbo() {
  if (ZelboActive <= 0 || AutoZelbo1 == nullptr || !AutoZelbo1->IsConnected()) return;
  const auto sendData = [this] {
    if (AutoZelbo1 == nullptr) return;
    AutoZelbo1->Call(QStringLiteral("SetStrData"),
                     "SetDataForSlich " + QenCalc1->GetStrData("GetDataForSlich " + std::to_string(ZelboLine - 1)));
  };
  if (ZelboLine > 0) {
    sendData();
    return;
  }
  if (zelboLineAsked_) return;
  zelboLineAsked_ = true;
  AskZelboLine([this, sendData] {
    zelboLineAsked_ = false;
    SendZelboCst();
    sendData();
  });
}

// ---- Mimic diagram ------------------------------------------------------------------------------------

void TFQen::DervaEvent(int v) {
  if (v != kClosingEvent) return;
  ConnectDerva(false);
  Untick(kItemDerva);
}

void TFQen::PushDerva() {
  if (AutoDerva1 != nullptr && AutoDerva1->IsConnected())
    AutoDerva1->Call(QStringLiteral("SetNewStrMgnData"), QenCalc1->GetNewStrMgnDataQen());
}

// ---- Destruction -----------------------------------------------------------------------------------------

void TFQen::DisconnectSiblings() {
  ConnectVdr(false);
  ConnectZelbo(false);
  ConnectDerva(false);
}
