// A step's command stream on a small game: every frame is read and run by
// the command receiver. Bad data must end in an exception, never a crash, an
// assertion or a huge allocation. The desync dump, which writes files, is
// read and skipped.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "FuzzQuietLogger.h"
#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gd/GdMain.h"
#include "log/LogCmdReceiver.h"
#include "log/LogCommands.h"

// One frame of every command, as the command sender writes them, and a
// stream of several.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzSeedList seeds;
  CBaseMemoryStreamOutput all;
  auto add = [&](const char* name, const auto& record) {
    CBaseMemoryStreamOutput out;
    LogCmdWriteFrame(out, record);
    LogCmdWriteFrame(all, record);
    seeds.emplace_back(name, std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize()));
  };
#define MB2_FUZZ_SEED_COMMAND(Name) add(#Name, SLogCmd##Name{});
  LOG_CMD_ALL(MB2_FUZZ_SEED_COMMAND)
#undef MB2_FUZZ_SEED_COMMAND
  seeds.emplace_back("all", std::string(reinterpret_cast<const char*>(all.GetData()), all.GetSize()));
  FuzzWriteSeeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzQuietLogger("LogStepStreamFuzz");
  CGdMain main(32, 32, false);
  CLogCmdReceiver receiver(&main);
  CBaseMemoryStreamInput in(data, static_cast<uint32_t>(size), false);
  try {
    while (!in.IsEof()) {
      const uint32_t id = StreamRead<uint32_t>(in);
      if (!LogCmdIsAssigned(id)) break;
      if (id == kLogCmdDesyncDump) {
        LogCmdSkip(id, in);
        continue;
      }
      receiver.ExecuteCommand(id, in);
    }
  } catch (const std::exception&) {
  }
  main.Step(1);
  return 0;
}
