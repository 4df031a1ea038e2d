// Every fuzz target over its seed corpus and over the inputs of earlier
// findings, in the ordinary build and its sanitizers: a finding once mended
// stays mended, and every target keeps running on valid inputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fuzz/Targets.h"

namespace fuzz {

// A test's parameter shows as its target's name.
void PrintTo(const TTarget& target, std::ostream* os) { *os << target.Name; }

}  // namespace fuzz

namespace {

namespace fs = std::filesystem;

class FuzzInputs : public testing::TestWithParam<fuzz::TTarget> {};

// The inputs of a folder, in name order; none when it does not exist.
std::vector<fs::path> InputsOf(const fs::path& folder) {
  std::vector<fs::path> inputs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

TEST_P(FuzzInputs, SeedsAndFindingsRunClean) {
  // These inputs are known; on a kernel without Landlock they still run.
  ::setenv("QEN_FUZZ_UNSANDBOXED", "1", 0);
  const fuzz::TTarget& target = GetParam();
  const fs::path home = fs::path(QEN_FUZZ_DIR);
  const auto seeds = InputsOf(home / "corpus" / target.Name);
  EXPECT_FALSE(seeds.empty()) << "no seed corpus for " << target.Name;
  auto inputs = seeds;
  for (const fs::path& p : InputsOf(home / "findings" / target.Name)) inputs.push_back(p);
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    std::ifstream in(input, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(target.Entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, testing::ValuesIn(fuzz::kTargets),
                         [](const testing::TestParamInfo<fuzz::TTarget>& info) { return std::string(info.param.Name); });

}  // namespace
