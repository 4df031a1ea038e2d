#pragma once
// The comparison of a working turbine meter against the control line: the
// quantities of the last data block, the meter's actual K-factor and its
// deviation, and their running means over the polls of one measurement.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/StringList.h"

// The value lines between a block's header line and its end line (both
// compared as whole lines without regard to case); none when either is
// missing, the end comes before the header, or the block holds no line.
std::optional<std::vector<std::string>> BlockLines(const platform::TStringList& List, const std::string& Header,
                                                   const std::string& End);

// What a constants block "CstForSlich:" carries; a line the block lacks is
// not given.
struct TSlichCst {
  std::string Station;              // station number, as decimal text ("0" when it is no number)
  std::optional<int> Lines;         // number of measuring lines (0 when not an integer)
  std::optional<std::string> Qmax;  // maximum flow of the working line, as text
};
std::optional<TSlichCst> ReadCstBlock(const platform::TStringList& CstList);

class TSlichMeasure {
 public:
  // The quantities, in the order of the data block and of the result rows.
  enum Quantity {
    kVisc,      // viscosity
    kDens20,    // density at 20 °C
    kTempC,     // temperature of the control line
    kTempW,     // temperature of the working line
    kPresC,     // pressure of the control line
    kPresW,     // pressure of the working line
    kFreqC,     // frequency of the control line
    kFreqW,     // frequency of the working line
    kFlowC,     // flow of the control line
    kFlowW,     // flow of the working line
    kKoefC,     // K-factor of the control line
    kKoefW,     // K-factor configured for the working line
    kKoefFact,  // actual K-factor of the working line
    kDeviation, // deviation in per cent
    kCount
  };
  static constexpr int kBlockValues = 12;  // quantities read from a data block
  static constexpr int kResultRows = 15;   // rows 1 to 15 of a result column

  struct Value {
    double Cur = 0;
    double Mean = 0;
  };
  std::array<Value, kCount> Values{};
  int PollCount = 0;
  bool Measuring = false;

  // Reads a data block "DataForSlich:": each value line present sets its
  // quantity (a bad number reads as 0, a missing line keeps the value), then
  // the actual K-factor and the deviation follow. False, changing nothing,
  // when the block has no header or no end line.
  bool ReadDataBlock(const platform::TStringList& DataList);

  // "ПУСК": a measurement runs; one that already runs goes on with its polls.
  void Start() { Measuring = true; }

  // One poll of a running measurement: every mean takes the current value
  // in. True when the poll count has reached NumPolls (0 ends at the first
  // poll): the result is then ready to be read, and Finish must follow.
  bool AddPoll(int NumPolls);

  // The rows 1 to 15 of the result column: the working line, then the means
  // with three decimals ("******" for a deviation above 100 %).
  std::array<std::string, kResultRows> ResultColumn(int Line, char DecSep) const;

  // Ends the measurement: the block quantities and their means are cleared,
  // so the next measurement's means start from its first poll.
  void Finish();

 private:
  void Compute();
};
