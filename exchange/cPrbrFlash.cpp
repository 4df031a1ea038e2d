// The module FLASH and adapter service of TcPrbr: the service channel to one
// module and, through it, the module's FLASH cells (command 7 frames): its
// address, baud rate, passport, serial number and dividers, each in three
// copies. The masks and access codes are the site's (FlashSettings.h).
#include <chrono>
#include <cstdio>

#include "exchange/FlashCells.h"
#include "exchange/cPrbr.h"
#include "modules/link/tp9171.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace {

constexpr int32_t kCellCommand = 7;
constexpr int32_t kFirstBoardLine = 5;
constexpr int32_t kFirstExternalLine = 21;
constexpr int32_t kLastLine = 36;
// How long the service waits for a worker asked to park: one exchange.
constexpr std::chrono::milliseconds kServiceWait{300};

bool IsComLine(int32_t line) { return line >= 1 && line < kFirstBoardLine; }
bool IsBoardLine(int32_t line) { return line >= kFirstBoardLine && line < kFirstExternalLine; }
bool IsExternalLine(int32_t line) { return line >= kFirstExternalLine && line <= kLastLine; }
int32_t GroupOf(int32_t line) { return (line - kFirstExternalLine) / 4 + 1; }

// A COM port: 0 free now, 1 held by a polling link, 2 neither.
int32_t ComStatus(int32_t com) {
  if (tp9171::ComCanOpen(com)) return 0;
  return tp9171::LineHeld(com) ? 1 : 2;
}

Ttp9171* LinkAt(int32_t position) {
  return position >= 1 && position <= 4 ? tp9171::Links[static_cast<size_t>(position)].get() : nullptr;
}

// The polling link that serves `line` for the service: the link the line's
// modules are polled through (the board link of its board, the serial port
// of its COM number, the external board's line of its group), when it is
// open; 0 when there is none, so that no other link's modules are reached in
// its name.
int32_t PollingLinkFor(int32_t port, int32_t line) {
  using tp9171::TMedium;
  int32_t position = 0;
  if (IsBoardLine(line)) position = tp9171::LinkPosition(TMedium::Board, (line - kFirstBoardLine) / 4 + 1);
  else if (IsComLine(line)) position = tp9171::LinkPosition(TMedium::Com, line);
  else {
    // The external board's line, or the serial port of that number that
    // holds it.
    position = tp9171::LinkPosition(TMedium::Line, GroupOf(line));
    if (position == 0) position = tp9171::LinkPosition(TMedium::Com, GroupOf(line));
  }
  const Ttp9171* link = LinkAt(position);
  if (link == nullptr || !link->IsOpen()) return 0;
  if (IsBoardLine(line) && link->Base() != port) return 0;
  return position;
}

std::string Seconds(std::chrono::milliseconds ms) { return std::to_string((ms.count() + 999) / 1000); }

}  // namespace

// ---- The channel -------------------------------------------------------------

int32_t TcPrbr::StatusCnl(int32_t Port, int32_t Line) {
  Port &= 0xFFFF;
  if (Service.Open) {
    if (Port == Service.Port && (Line == Service.Line || (IsExternalLine(Line) && GroupOf(Line) == Service.Line)))
      return 3;
    return IsComLine(Line) ? ComStatus(Line) : -1;
  }
  // A COM line has its status whether or not a channel is open, so that a
  // module on a serial port can be served from a closed channel too.
  if (IsComLine(Line)) return ComStatus(Line);
  if (IsBoardLine(Line)) {
    if (tp9171::BoardChannelOpen(Port, Line - 4)) return 1;
    return tp9171::ReadBoardName(Port + 2 * (Line - kFirstBoardLine)).empty() ? 4 : 0;
  }
  if (IsExternalLine(Line)) return ComStatus(GroupOf(Line));
  return -1;
}

bool TcPrbr::IsServiceLine(int32_t Line) { return Line >= 1 && Line <= kLastLine; }

bool TcPrbr::OpenCnl(int32_t Port, int32_t Resonator, int32_t Baud, int32_t Line, int32_t Address) {
  Service.Refusal.clear();
  const std::string refused = "Канал сервиса не открыт: ";
  if (!IsServiceLine(Line)) return Refuse(refused + "линия " + std::to_string(Line) + " вне 1..36");
  Port &= 0xFFFF;
  int32_t status = StatusCnl(Port, Line);
  if (status == 3) {
    // The open channel itself: opened anew as its line stands now.
    CloseCnl();
    status = StatusCnl(Port, Line);
  }
  if (status == -1) {
    return Refuse(refused + "открыт канал линии " + std::to_string(Service.Line) + " порта " +
                  std::to_string(Service.Port) + ", его сначала закрыть");
  }
  CloseCnl();
  Service.Port = Port;
  Service.Resonator = Resonator;
  Service.Baud = Baud;
  Service.Line = Line;
  Service.Address = Address;

  if (status == 1) {
    const int32_t position = PollingLinkFor(Port, Line);
    Ttp9171* link = LinkAt(position);
    if (link == nullptr) return Refuse(refused + "линия " + std::to_string(Line) + " занята опросом, а её связь не найдена");
    Service.SavedChannel = link->Channel;
    Service.SavedAddress = link->Address;
    Service.SavedLink = link->Link;
    Service.RateChanged = false;
    if (IsBoardLine(Line)) {
      link->SetChannel((Line - kFirstBoardLine) % 4 + 1);
      link->SetChannelRate(Baud, Resonator);
      Service.RateChanged = true;
    }
    // Frames go to the module itself; on an external-board line through
    // the hub of that line.
    link->Link = IsExternalLine(Line) ? (Line - kFirstExternalLine) % 4 + 1 : 0;
    link->SetAddress(Address);
    Service.Link = position;
    Service.Open = true;
    return true;
  }

  if (!tp9171::AdapterLink) tp9171::AdapterLink = std::make_unique<Ttp9171>();
  Ttp9171& link = *tp9171::AdapterLink;
  link.SetPortAddr(Port);
  link.SetResonator(Resonator);
  link.SetBaud(Baud);
  link.SetBoardNumber(1);
  link.SetAddress(Address);
  if (IsComLine(Line)) {
    link.SetLinkKind(static_cast<uint8_t>(Line - 1));
  } else {
    link.SetLinkKind(4);
    link.SetBoardNumber((Line - kFirstBoardLine) / 4 + 1);  // kept at 1 above 4
    link.SetChannel(Line - 4);
  }
  link.OpenAdapter(true);
  if (!link.IsOpen()) return false;
  Service.Link = 0;
  Service.Open = true;
  return true;
}

void TcPrbr::CloseCnl() {
  if (Service.Open && Service.Link != 0) {
    if (Ttp9171* link = LinkAt(Service.Link)) {
      // The polling rate of the service's channel, then the polling's own
      // channel, address and route.
      if (Service.RateChanged) link->SetChannelRate(Ttp9171::CodeToBaud(link->BaudCode), link->Resonator);
      link->Channel = Service.SavedChannel;
      link->Address = Service.SavedAddress;
      link->Link = Service.SavedLink;
    }
  }
  Service.Open = false;
  Service.Link = 0;
  if (tp9171::AdapterLink) {
    tp9171::AdapterLink->OpenAdapter(false);
    tp9171::AdapterLink.reset();
  }
}

void TcPrbr::HoldForService() {
  if (Service.Hold) return;
  Service.PauzeBefore = Pauze();
  SetPauze(true);
  SuspendWorker();
  Service.Hold = true;
}

bool TcPrbr::ReleaseServiceHold() {
  if (!Service.Hold) return false;
  Service.Hold = false;
  ResumeWorker();
  return true;
}

void TcPrbr::DropPollingService() {
  if (!Service.Open || Service.Link == 0) return;
  Service.Open = false;
  Service.Link = 0;
}

Ttp9171* TcPrbr::ServiceLinkObject() const {
  return Service.Link == 0 ? tp9171::AdapterLink.get() : LinkAt(Service.Link);
}

bool TcPrbr::ServiceUsable() const {
  const Ttp9171* link = ServiceLinkObject();
  if (!Service.Open || link == nullptr || !link->IsOpen()) return false;
  // A polling link serves the service only while the worker is held off it.
  return Service.Link == 0 || !Worker || Gate.Held();
}

Ttp9171* TcPrbr::UsableLink(bool write) {
  Service.Refusal.clear();
  // "Adapter_Stop" only asks the worker to park: the service, which needs
  // the link now, waits for that, no longer than one exchange (the worker
  // may be in the time-outs of a model's silent modules, or wait for the
  // lock that the caller holds).
  if (Service.Open && Service.Link != 0 && Worker) Gate.AwaitAsked(kServiceWait);
  if (ServiceUsable()) return ServiceLinkObject();
  Refuse(std::string(write ? "FLASH: запись невозможна: " : "FLASH: обмен невозможен: ") +
             (Service.Open ? "канал сервиса занят опросом модулей" : "канал сервиса не открыт"),
         write);
  return nullptr;
}

void TcPrbr::ResetService() {
  if (Ttp9171* link = UsableLink(false)) link->ResetModule();
}

std::string TcPrbr::ServiceName() {
  Ttp9171* link = UsableLink(false);
  return link != nullptr ? link->GetModuleName() : std::string();
}

std::string TcPrbr::ServiceError() const {
  if (!Service.Refusal.empty()) return Service.Refusal;
  const Ttp9171* link = ServiceLinkObject();
  return link != nullptr ? link->GetErrorText() : std::string();
}

std::string TcPrbr::BoardName(int32_t Port) { return tp9171::ReadBoardName(Port); }

// ---- Cells ---------------------------------------------------------------------

bool TcPrbr::WriteCell(Ttp9171& link, uint16_t Cell, uint8_t Value) {
  link.SetCmdCode(kCellCommand);
  link.SetErrorText("");
  if (link.SendBinMsg(flash::WriteCellPayload(Cell, Value)) != 0) return false;
  // The reply carries nothing; that it came tells the cell was taken.
  if (link.RecvReply(link.Channel, link.Link) >= 0) return true;
  link.SetErrorText("FLASH: модуль не ответил на запись ячейки " + std::to_string(Cell));
  return false;
}

std::optional<uint8_t> TcPrbr::ReadCell(Ttp9171& link, uint16_t Cell) {
  link.SetCmdCode(kCellCommand);
  link.SetErrorText("");
  link.SendBinMsg(flash::ReadCellPayload(Cell));
  const std::string reply = link.RecvBinMsg();
  if (!reply.empty()) return static_cast<uint8_t>(reply[0]);
  // The value reads "-1"; "FLASH_GetError" tells why.
  if (link.GetErrorText().empty()) link.SetErrorText("FLASH: модуль не ответил на чтение ячейки " + std::to_string(Cell));
  return std::nullopt;
}

bool TcPrbr::WriteCopies(Ttp9171& link, const flash::TCopyCells& Cells, const std::string& Bytes,
                         const flash::TMasks* Masks) {
  for (int copy = 0; copy < flash::kCopies; ++copy) {
    const uint8_t mask = Masks != nullptr ? (*Masks)[static_cast<size_t>(copy)] : 0;
    for (size_t i = 0; i < Bytes.size(); ++i) {
      if (WriteCell(link, static_cast<uint16_t>(Cells[static_cast<size_t>(copy)] + i),
                    static_cast<uint8_t>(static_cast<uint8_t>(Bytes[i]) ^ mask)))
        continue;
      // Not retried: a module that does not answer is not kept waiting for.
      ServiceMessage(link.GetErrorText());
      return false;
    }
  }
  return true;
}

std::optional<std::string> TcPrbr::ReadCopies(const flash::TCopyCells& Cells, size_t Length,
                                              const flash::TMasks* Masks) {
  Ttp9171* link = UsableLink(false);
  if (link == nullptr) return std::nullopt;
  std::string copies[flash::kCopies];
  for (int copy = 0; copy < flash::kCopies; ++copy) {
    const uint8_t mask = Masks != nullptr ? (*Masks)[static_cast<size_t>(copy)] : 0;
    for (size_t i = 0; i < Length; ++i) {
      const std::optional<uint8_t> b = ReadCell(*link, static_cast<uint16_t>(Cells[static_cast<size_t>(copy)] + i));
      if (!b) return std::nullopt;
      copies[copy] += static_cast<char>(*b ^ mask);
    }
  }
  if (copies[0] != copies[1] || copies[0] != copies[2]) return std::nullopt;
  return copies[0];
}

std::optional<flash::TSettings> TcPrbr::SiteSettings() {
  flash::TSettingsLoad load = flash::LoadSettings(PathCfg());
  if (!load.Settings) Refuse(load.Problem);
  return std::move(load.Settings);
}

void TcPrbr::ServiceMessage(const std::string& Text) {
  if (OnServiceMessage) OnServiceMessage(this, Text);
}

bool TcPrbr::Refuse(const std::string& Text, bool log) {
  Service.Refusal = Text;
  if (log) ServiceMessage(Text);
  return false;
}

// ---- Values ----------------------------------------------------------------------

bool TcPrbr::SetFlashAddress(int32_t N) {
  if (N < 1 || N > 14) return Refuse("FLASH: адрес модуля " + std::to_string(N) + " не записывается: допустимы 1..14");
  Ttp9171* link = UsableLink(true);
  if (link == nullptr || !SiteSettings()) return false;
  return WriteCopies(*link, flash::Copies(flash::AddressCell), std::string(1, static_cast<char>(N)), nullptr);
}

int32_t TcPrbr::GetFlashAddress() {
  const std::optional<std::string> v = ReadCopies(flash::Copies(flash::AddressCell), 1, nullptr);
  return v ? static_cast<uint8_t>((*v)[0]) : -1;
}

bool TcPrbr::SetFlashBaud(int32_t Rate) {
  const std::optional<uint8_t> code = flash::BaudCode(Rate);
  if (!code) {
    return Refuse("FLASH: скорость " + std::to_string(Rate) +
                  " не записывается: допустимы 1200, 2400, 4800, 9600, 19200");
  }
  Ttp9171* link = UsableLink(true);
  if (link == nullptr || !SiteSettings()) return false;
  return WriteCopies(*link, flash::Copies(flash::BaudCell), std::string(1, static_cast<char>(*code)), nullptr);
}

int32_t TcPrbr::GetFlashBaud() {
  const std::optional<std::string> v = ReadCopies(flash::Copies(flash::BaudCell), 1, nullptr);
  if (!v) return -1;
  return flash::BaudOfCode(static_cast<uint8_t>((*v)[0])).value_or(-1);
}

bool TcPrbr::SetPassport(int32_t K, double Value) {
  if (K < 1 || K > flash::kPassportValues) return Refuse("FLASH: значения паспорта " + std::to_string(K) + " нет: допустимы 1..7");
  Ttp9171* link = UsableLink(true);
  if (link == nullptr) return false;
  const std::optional<flash::TSettings> settings = SiteSettings();
  if (!settings) return false;
  if (!Service.PassportUnlocked) return Refuse("FLASH: запись паспорта закрыта: нужен код доступа");
  const auto cells = flash::Copies([K](int copy) { return flash::PassportCell(K, copy); });
  return WriteCopies(*link, cells, flash::PassportText(Value, platform::SystemDecimalSeparator()),
                     &settings->TextMasks);
}

double TcPrbr::GetPassport(int32_t K) {
  if (K < 1 || K > flash::kPassportValues || UsableLink(false) == nullptr) return -1;
  const std::optional<flash::TSettings> settings = SiteSettings();
  if (!settings) return -1;
  const auto cells = flash::Copies([K](int copy) { return flash::PassportCell(K, copy); });
  const std::optional<std::string> text = ReadCopies(cells, flash::kPassportChars, &settings->TextMasks);
  return text ? flash::PassportValue(*text).value_or(-1) : -1;
}

bool TcPrbr::SetSerial(int32_t N) {
  // A number of more than six digits has no cells to go to.
  if (N < 0 || std::to_string(N).size() > flash::kSerialChars)
    return Refuse("FLASH: заводской номер " + std::to_string(N) + " не записывается: допустимы 0..999999");
  Ttp9171* link = UsableLink(true);
  if (link == nullptr) return false;
  const std::optional<flash::TSettings> settings = SiteSettings();
  if (!settings) return false;
  if (!Service.SerialUnlocked) return Refuse("FLASH: запись заводского номера закрыта: нужен код доступа");
  return WriteCopies(*link, flash::Copies(flash::SerialCell), flash::SerialText(N), &settings->TextMasks);
}

int32_t TcPrbr::GetSerial() {
  if (UsableLink(false) == nullptr) return -1;
  const std::optional<flash::TSettings> settings = SiteSettings();
  if (!settings) return -1;
  const std::optional<std::string> text =
      ReadCopies(flash::Copies(flash::SerialCell), flash::kSerialChars, &settings->TextMasks);
  return text ? flash::SerialValue(*text).value_or(-1) : -1;
}

bool TcPrbr::SetDivider(int32_t D, double Value) {
  if (D < 1 || D > 2) return Refuse("FLASH: делителя " + std::to_string(D) + " нет: допустимы 1, 2");
  const std::optional<flash::TDividerBytes> bytes = flash::DividerBytes(Value);
  if (!bytes) {
    return Refuse("FLASH: делитель " + platform::FormatG15(Value, platform::SystemDecimalSeparator()) +
                  " не записывается: допустимы значения больше 0 и меньше 131072");
  }
  Ttp9171* link = UsableLink(true);
  if (link == nullptr) return false;
  const std::optional<flash::TSettings> settings = SiteSettings();
  if (!settings) return false;
  // Every divider with the divider masks, the small ones too, so that
  // what is written reads back.
  const auto cells = flash::Copies([D](int copy) { return flash::DividerCell(D, copy); });
  return WriteCopies(*link, cells, std::string(bytes->begin(), bytes->end()), &settings->DividerMasks);
}

double TcPrbr::GetDivider(int32_t D) {
  constexpr double kUnreadable = -0.5;
  if (D < 1 || D > 2 || UsableLink(false) == nullptr) return kUnreadable;
  const std::optional<flash::TSettings> settings = SiteSettings();
  if (!settings) return kUnreadable;
  const auto cells = flash::Copies([D](int copy) { return flash::DividerCell(D, copy); });
  const std::optional<std::string> v = ReadCopies(cells, flash::kDividerBytes, &settings->DividerMasks);
  if (!v) return kUnreadable;
  flash::TDividerBytes bytes{};
  std::copy(v->begin(), v->end(), bytes.begin());
  return flash::DividerValue(bytes).value_or(kUnreadable);
}

// ---- Access codes ------------------------------------------------------------------

bool TcPrbr::CheckPassportCode(const std::string& Code) { return CheckCode(true, Code); }

bool TcPrbr::CheckSerialCode(const std::string& Code) { return CheckCode(false, Code); }

void TcPrbr::LockFlashWrites() { Service.PassportUnlocked = Service.SerialUnlocked = false; }

bool TcPrbr::CheckCode(bool Passport, const std::string& Code) {
  LockFlashWrites();
  Service.Refusal.clear();
  const char* what = Passport ? "записи паспорта" : "записи заводского номера";
  const std::chrono::milliseconds wait = Service.Throttle.Wait();
  if (wait.count() > 0) {
    return Refuse(std::string("FLASH: проверка кода ") + what + " отклонена: после неудачных попыток повторите через " +
                  Seconds(wait) + " с");
  }
  const std::optional<flash::TSettings> settings = SiteSettings();
  if (!settings) return false;
  const bool ok = flash::SameCode(platform::ToCp1251(Code), Passport ? settings->PassportCode : settings->SerialCode);
  (Passport ? Service.PassportUnlocked : Service.SerialUnlocked) = ok;
  if (ok) {
    Service.Throttle.Succeeded();
    return true;
  }
  Service.Throttle.Failed();
  // The code tried is never written anywhere.
  const std::string text = std::string("FLASH: неверный код доступа ") + what +
                           ", неудачных попыток подряд: " + std::to_string(Service.Throttle.Failures()) +
                           ", следующая проверка через " + Seconds(Service.Throttle.Wait()) + " с";
  std::fprintf(stderr, "Qen: %s\n", text.c_str());
  return Refuse(text);
}

// ---- Designations and sensor curves ------------------------------------------------

int32_t TcPrbr::GetTyp(const std::string& Text) {
  const flash::TSettingsLoad load = flash::LoadSettings(PathCfg());
  return load.Settings ? load.Settings->Designations.GetTyp(Text) : -1;
}

std::string TcPrbr::GetRem(int32_t Code) { return flash::TypeDescription(Code); }

std::string TcPrbr::Designation(const std::string& Text) {
  const flash::TSettingsLoad load = flash::LoadSettings(PathCfg());
  return load.Settings ? load.Settings->Designations.Designation(Text) : "?";
}

std::string TcPrbr::Version(const std::string& Text) {
  const flash::TSettingsLoad load = flash::LoadSettings(PathCfg());
  return load.Settings ? load.Settings->Designations.Version(Text) : "?";
}

std::string TcPrbr::GostName(const std::string& Code) { return flash::GostName(Code); }

std::string TcPrbr::GostCode(const std::string& Name) { return flash::GostCode(Name); }
