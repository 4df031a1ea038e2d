#pragma once
// The request operations over the model units of the driver layer: modules
// are found in the units' lists, answer lines go to the given sink.
//
// The counter operations (CounterRequests.cpp) reach the counter units
// themselves: a module that FindOnline gave for a counter model is of that
// model's class.
#include <vector>

#include "exchange/Requests.h"

class TAnswerSink;
class TDriverUnit;

class TUnitRequests final : public TRequestOps {
 public:
  // `Units` are the model units built so far, found by their model code.
  TUnitRequests(std::vector<TDriverUnit*> Units, TAnswerSink& Sink);

  TtpRxxx* FindOnline(std::string_view Model, int32_t Number) override;
  // The model's status lines to the board lines, then the answer lines of
  // its unit.
  void Report(std::string_view Model) override;

  void GetMem(std::string_view Model, int32_t Position, int32_t Block) override;
  void GetFlash(int32_t Position, const std::string& Text) override;
  void WriteMem(std::string_view Model, TtpRxxx& M, int32_t Block, const std::string& Text) override;
  void WriteFlash(TtpRxxx& M, const std::string& Text) override;
  void SetGost(std::string_view Model, TtpRxxx& M, int32_t Gost) override;
  void SetRk2aOutputs(TtpRxxx& M, const TCounterOutputs& Outputs, bool Restart) override;
  void SetRk2fRele2(TtpRxxx& M, int32_t Rele2) override;
  void SetCounterOutputs(std::string_view Model, TtpRxxx& M, const TCounterOutputs& Outputs) override;
  void SetCounterDividers(std::string_view Model, TtpRxxx& M, int32_t Out1, int32_t Out2, double Delit1,
                          double Delit2) override;
  void WritePorts(TtpRxxx& M, const std::array<uint8_t, 4>& Ports) override;
  void WriteDisplay(TtpRxxx& M, int32_t Lead, const std::array<double, 8>& Values) override;
  void SetOutput(std::string_view Model, int32_t Number, int32_t K, double V) override;
  int32_t WriteRw9a(TtpRxxx& M, const TGeneratorTask& Task) override;
  int32_t WriteRw9h(TtpRxxx& M, const TGeneratorTask& Task) override;
  int32_t WriteRw9m(TtpRxxx& M, const std::array<double, 4>& Times, int32_t OutChannel) override;
  int32_t WriteRw9n(TtpRxxx& M, double Freq, int32_t OutChannel) override;

 private:
  TDriverUnit* Unit(std::string_view Model) const;

  std::vector<TDriverUnit*> Units_;
  TAnswerSink& Sink_;
};
