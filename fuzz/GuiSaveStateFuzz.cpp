// The interface's savegame chunks read from arbitrary bytes. The first byte
// picks the reader: 0 the interface state (chunk 9007, every block and
// version); other values are free for the other interface chunks. A bad
// chunk must end in an exception, never a crash or a read past its end.
// Seeds: the writer's chunk at each version (without a running game).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "gui/GUISaveState.h"
#include "gui/GUITutorialStates.h"

namespace {

enum EReader : uint8_t {
  kReaderInterfaceState = 0,
};

void ReadInterfaceState(const uint8_t* data, size_t size) {
  try {
    // Without owners every block is walked and read past.
    GUIReadSaveState(data, static_cast<uint32_t>(size), SGUISaveStateOwners{});
  } catch (const std::exception&) {
  }
}

// The chunk at `version`: the head, then the blocks the version holds, cut
// from the current writer's chunk by the sizes of its empty blocks.
std::string ChunkOfVersion(uint8_t version) {
  CGUITutorialStates states;
  states.SetState("kTutState_DisableDestroyItemBtn");
  SGUISaveStateOwners owners;
  owners.tutorialStates = &states;
  CBaseMemoryStreamOutput out;
  GUIWriteSaveState(out, owners);
  const std::string whole(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
  constexpr struct {
    uint32_t block;
    uint32_t size;
  } kBlocks[] = {{kGUIBlockCameras, 946}, {kGUIBlockVisualWorld, 10},   {kGUIBlockSelection, 74},
                 {kGUIBlockSelectionTool, 2}, {kGUIBlockTutorialWidget, 9}, {kGUIBlockOutcries, 5},
                 {kGUIBlockDetailView, 5},    {kGUIBlockMiniMap, 5},        {kGUIBlockCursors, 21},
                 {kGUIBlockTutorialMarker, 29}, {kGUIBlockTutorialStates, 0}};
  std::string chunk{char(kReaderInterfaceState), char(version), char(0)};
  size_t at = 2;
  for (const auto& b : kBlocks) {
    const size_t size = b.size ? b.size : whole.size() - at;
    if (GUISaveStateBlocks(version) & b.block) chunk += whole.substr(at, size);
    at += size;
  }
  return chunk;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzSeedList seeds;
  for (uint8_t version = 0; version <= kGUISaveStateVersion; ++version) {
    seeds.push_back({"interface_state_v" + std::to_string(version), ChunkOfVersion(version)});
  }
  FuzzWriteSeeds(*argc, *argv, seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzQuietLogger("GuiSaveStateFuzz");
  switch (data[0]) {
    case kReaderInterfaceState:
      ReadInterfaceState(data + 1, size - 1);
      break;
    default:
      break;
  }
  return 0;
}
