// One libFuzzer program per target: QEN_FUZZ_ENTRY names its entry.
#include "tests/fuzz/Targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Sandbox();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return fuzz::QEN_FUZZ_ENTRY(data, size); }
