// The interface's savegame chunks read from arbitrary bytes. The first byte
// picks the reader: 0 the interface state (chunk 9007, every block and
// version); other values are free for the other interface chunks. A bad
// chunk must end in an exception, never a crash or a read past its end.
// Seeds: the writer's chunk at each version (without a running game), and the
// current one with the tutorial's records filled.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "FuzzQuietLogger.h"
#include "FuzzSeeds.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gui/GUISaveState.h"
#include "gui/GUITutorialStates.h"
#include "gui/GUITutorialWidget.h"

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

// The current chunk with the tutorial's records filled: the panel with a text
// on screen and a solved one queued, the marker set, two states. The panel's
// and the marker's blocks are built from their record layouts, as neither
// widget exists without a desktop.
std::string TutorialChunk() {
  CGUITutorialStates states;
  states.SetState("kTutState_AvatarPortraitRMB");
  states.SetState("kTutState_FreezeIsoCamZoom");
  SGUISaveStateOwners owners;
  owners.tutorialStates = &states;
  CBaseMemoryStreamOutput out;
  GUIWriteSaveState(out, owners);
  std::string chunk(reinterpret_cast<const char*>(out.GetData()), out.GetSize());

  CBaseMemoryStreamOutput panel;
  StreamWrite<uint8_t>(panel, 1);
  StreamWrite<uint32_t>(panel, 2);
  StreamWrite<uint32_t>(panel, 1);
  SGUITutorialText shown{7, "tt_Seven", "seven", 1, 0x0000FF00, 0, 1};
  SGUITutorialText queued{8, "tt_Eight", "eight", 0, 0x00FFFFFF, 1, 0};
  shown.Save(panel);
  queued.Save(panel);
  CBaseMemoryStreamOutput marker;
  StreamWrite<uint8_t>(marker, 1);
  StreamWrite<uint32_t>(marker, 1);
  StreamWrite<uint32_t>(marker, 1);
  StreamWriteString(marker, "marker.tga");
  for (float f : {100.0f, 200.0f, 150.0f, 230.0f}) StreamWrite<float>(marker, f);

  // The empty blocks' places: the panel's after the cameras, the visual
  // world, the selections and the selection tool; the marker's after the
  // outcries, detail view, minimap and cursors.
  constexpr size_t kPanelAt = 2 + 946 + 10 + 74 + 2;
  constexpr size_t kMarkerAt = kPanelAt + 9 + 5 + 5 + 5 + 21;
  chunk.replace(kMarkerAt, 29, reinterpret_cast<const char*>(marker.GetData()), marker.GetSize());
  chunk.replace(kPanelAt, 9, reinterpret_cast<const char*>(panel.GetData()), panel.GetSize());
  return std::string(1, char(kReaderInterfaceState)) + chunk;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  FuzzSeedList seeds;
  for (uint8_t version = 0; version <= kGUISaveStateVersion; ++version) {
    seeds.push_back({"interface_state_v" + std::to_string(version), ChunkOfVersion(version)});
  }
  seeds.push_back({"interface_state_tutorial", TutorialChunk()});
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
