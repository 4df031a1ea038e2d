/*
 * Parses the text blocks the station sends for a comparison and turns a data block into the
 * working meter's actual K-factor and deviation. BlockLines cuts out the lines between a header
 * and its end line, and ReadCstBlock and ReadDataBlock build on it. ReadDataBlock always ends in
 * Compute, so kKoefFact and kDeviation follow every block. AddPoll then folds the current values
 * into running means, and Finish clears them between measurements.
 */
#include "comparison/SlichMeasure.h"

#include <cmath>

#include "engine/OilFactors.h"
#include "engine/WordHelpers.h"
#include "platform/Codec.h"
#include "platform/Numbers.h"

namespace {

int IndexOf(const platform::TStringList& List, const std::string& Line) {
  for (int i = 0; i < List.Count(); ++i)
    if (platform::SameText(List[i], Line)) return i;
  return -1;
}

}  // namespace

std::optional<std::vector<std::string>> BlockLines(const platform::TStringList& List, const std::string& Header,
                                                   const std::string& End) {
  const int h = IndexOf(List, Header);
  const int e = IndexOf(List, End);
  // This also rejects a block with no lines: a header at 3 and an end at 4 give e-1 = 3 < h+1 = 4.
  if (h < 0 || e - 1 < h + 1) return std::nullopt;
  return std::vector<std::string>(List.Lines().begin() + h + 1, List.Lines().begin() + e);
}

std::optional<TSlichCst> ReadCstBlock(const platform::TStringList& CstList) {
  const auto lines = BlockLines(CstList, "CstForSlich:", "EndCstForSlich");
  if (!lines) return std::nullopt;
  TSlichCst cst;
  // A number, as the station writes it: a bad one reads as 0, so that no
  // text of a client reaches the table file's header line as it stands.
  cst.Station = std::to_string(platform::ParseInt((*lines)[0]).value_or(0));
  if (lines->size() > 1) cst.Lines = platform::ParseInt((*lines)[1]).value_or(0);
  if (lines->size() > 2) cst.Qmax = (*lines)[2];
  return cst;
}

bool TSlichMeasure::ReadDataBlock(const platform::TStringList& DataList) {
  const auto lines = BlockLines(DataList, "DataForSlich:", "EndDataForSlich");
  if (!lines) return false;
  // Only the first twelve quantities come from the block; extra lines are ignored.
  for (std::size_t k = 0; k < kBlockValues && k < lines->size(); ++k)
    Values[k].Cur = StrToFloatWithDefault((*lines)[k], 0);
  Compute();
  return true;
}

void TSlichMeasure::Compute() {
  const double d20 = Values[kDens20].Cur;
  const long double ctlC = CalcCtl(d20, Values[kTempC].Cur);
  const long double cplC = CalcCpl(d20, Values[kTempC].Cur, Values[kPresC].Cur);
  const long double ctlW = CalcCtl(d20, Values[kTempW].Cur);
  const long double cplW = CalcCpl(d20, Values[kTempW].Cur, Values[kPresW].Cur);
  const double fc = Values[kFreqC].Cur;

  // The working meter's pulses per m³ as the control meter measures the
  // volume, both brought to the same conditions.
  double k = 0;
  // A control frequency of 1 Hz or less, or a zero correction factor, leaves k at 0.
  if (fc > 1.0 && ctlC != 0 && cplC != 0) {
    const long double x = static_cast<long double>(Values[kKoefC].Cur) * Values[kFreqW].Cur * ctlW * cplW / (ctlC * cplC * fc);
    // Values too large for the arithmetic count as no result.
    const double kept = static_cast<double>(x);
    if (std::isfinite(kept)) k = kept;
  }
  Values[kKoefFact].Cur = k;
  // For example, k 1010 against a configured 1000 gives (1010-1000)/1010*100 ≈ 0.99 %. The value
  // 1000 marks no result, and since it is above 100 it shows as stars in ResultColumn.
  Values[kDeviation].Cur =
      k > 0 ? static_cast<double>((static_cast<long double>(k) - Values[kKoefW].Cur) / k * 100) : 1000.0;
}

bool TSlichMeasure::AddPoll(int NumPolls) {
  // Incremental mean: current values 2 and then 4 give (0*0+2)/1 = 2, then (1*2+4)/2 = 3.
  for (Value& v : Values) v.Mean = (PollCount * v.Mean + v.Cur) / (PollCount + 1);
  ++PollCount;
  return PollCount >= NumPolls;
}

std::array<std::string, TSlichMeasure::kResultRows> TSlichMeasure::ResultColumn(int Line, char DecSep) const {
  std::array<std::string, kResultRows> rows;
  rows[0] = std::to_string(Line);
  // Row q+1 takes quantity q, so row 14, the last, is kDeviation.
  for (int q = 0; q < kCount; ++q) rows[static_cast<std::size_t>(q) + 1] = platform::FormatFixed(Values[q].Mean, 3, DecSep);
  if (Values[kDeviation].Mean > 100) rows[kResultRows - 1] = "******";
  return rows;
}

void TSlichMeasure::Finish() {
  // kKoefFact and kDeviation keep their values here. With PollCount at 0, the next poll's mean
  // still takes only the current value.
  for (int q = 0; q < kBlockValues; ++q) Values[q] = {};
  PollCount = 0;
  Measuring = false;
}
