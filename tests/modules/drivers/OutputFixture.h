#pragma once
// Output and discrete modules under test: COM1 open on the emulator, the
// emulated modules of OutputModules.h, and frames written as hexadecimal.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "modules/drivers/tpRs2a.h"
#include "modules/drivers/tpRw4a.h"
#include "modules/drivers/tpRw4j.h"
#include "modules/drivers/tpRw9a.h"
#include "modules/drivers/tpRw9h.h"
#include "modules/drivers/tpRw9m.h"
#include "modules/drivers/tpRw9n.h"
#include "modules/drivers/tpRz2c.h"
#include "tests/modules/drivers/DriverFixture.h"
#include "tests/support/OutputModules.h"

using TFrames = std::vector<std::pair<int, std::string>>;

// Frames as commands and hexadecimal payloads ("16 66").
inline TFrames Frames(std::initializer_list<std::pair<int, const char*>> frames) {
  TFrames out;
  for (const auto& [cmd, hex] : frames) out.emplace_back(cmd, testsupport::Unhex(hex));
  return out;
}

// A request frame as a module reads it off the line: sync bytes, then the
// length, command byte, payload and checksum each as two characters $3x,
// then the terminator.
inline std::string RequestFrame(int address, int cmd, const std::string& payload) {
  std::string frame = "\xAA\xAA\x55";
  const auto put = [&](unsigned b) {
    frame += static_cast<char>(0x30 | (b >> 4 & 15));
    frame += static_cast<char>(0x30 | (b & 15));
  };
  const unsigned len = static_cast<unsigned>(payload.size()) + 1, cmdByte = static_cast<unsigned>(cmd + 16 * address);
  unsigned sum = len + cmdByte;
  put(len);
  put(cmdByte);
  for (unsigned char c : payload) {
    put(c);
    sum += c;
  }
  put(sum & 0xFF);
  return frame + '\x0A';
}

class OutputFixture : public DriverFixture {
 protected:
  void SetUp() override {
    DriverFixture::SetUp();
    OpenCom1();
  }
  void TearDown() override {
    for (TDriverUnit* unit : std::initializer_list<TDriverUnit*>{&tpRs2a, &tpRz2c, &tpRw4a, &tpRw4j, &tpRw9a, &tpRw9h,
                                                                 &tpRw9m, &tpRw9n})
      unit->FreeAll();
    DriverFixture::TearDown();
  }

  // An emulated module of `model` at `address` on COM1.
  template <class Module>
  std::shared_ptr<Module> Attach(const std::string& model, int address) {
    auto module = std::static_pointer_cast<Module>(testsupport::OutputModule::Make(model));
    emu.Attach(address, module);
    return module;
  }
};
