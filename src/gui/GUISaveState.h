#pragma once
// Chunk 9007 of a map's state in a savegame: the interface's own state
// (cameras, the visual world's fog and explored ground, selections, the
// selection tool, tutorial widget, outcries, detail view, minimap, cursors,
// tutorial marker and tutorial states), each block written by its owner.
// Reading walks the whole chunk by its layout first, so that a damaged chunk
// is refused with a stream error before any owner has changed.

#include <cstdint>
#include <functional>

class CBaseStreamInput;
class CBaseStreamOutput;
class CGUIDetailView;
class CGUIMiniMap;
class CGUIMouseCursorManager;
class CGUIMouseToolSelection;
class CGUIOutcryLayer;
class CGUISelectionManager;
class CGUITutorialMarker;
class CGUITutorialStates;
class CGUITutorialWidget;
class IGUIVisualWorld;

inline constexpr uint16_t kLogChunkLoadSaveGUI = 9007;
inline constexpr uint8_t kGUISaveStateVersion = 6;
// The memory stream the chunk is built in starts this large.
inline constexpr uint32_t kGUISaveStateBuffer = 0x40000;

// The blocks a version of the chunk holds, in the order they are stored.
enum EGUISaveBlock : uint32_t {
  kGUIBlockCameras = 1u << 0,
  kGUIBlockVisualWorld = 1u << 1,
  kGUIBlockSelection = 1u << 2,
  kGUIBlockSelectionTool = 1u << 3,
  kGUIBlockTutorialWidget = 1u << 4,
  kGUIBlockOutcries = 1u << 5,
  kGUIBlockDetailView = 1u << 6,
  kGUIBlockMiniMap = 1u << 7,
  kGUIBlockCursors = 1u << 8,
  kGUIBlockTutorialMarker = 1u << 9,
  kGUIBlockTutorialStates = 1u << 10,
};
// Unknown versions (above 6) hold nothing: the reader refuses them.
uint32_t GUISaveStateBlocks(uint8_t version);

// Who writes and reads each block. A missing owner writes its block's empty
// state and has its block read past; the cameras and the visual world's block
// come from the visual world (its defaults without one).
struct SGUISaveStateOwners {
  IGUIVisualWorld* world = nullptr;
  uint32_t cameraMode = 0;
  CGUISelectionManager* selection = nullptr;
  CGUIMouseToolSelection* selectionTool = nullptr;
  CGUIDetailView* detailView = nullptr;
  CGUIMiniMap* miniMap = nullptr;
  CGUIMouseCursorManager* cursors = nullptr;
  CGUIOutcryLayer* outcries = nullptr;
  CGUITutorialWidget* tutorialWidget = nullptr;
  CGUITutorialMarker* tutorialMarker = nullptr;
  const CGUITutorialStates* tutorialStates = nullptr;
  // Told the percentage written after each block (the auto-save notice's bar).
  std::function<void(uint32_t)> progress;
};

struct SGUISaveStateInfo {
  uint8_t version = 0;
  uint8_t cameraMode = 0;
};

// The whole chunk at the current version.
void GUIWriteSaveState(CBaseStreamOutput& out, const SGUISaveStateOwners& owners);
// Walks the chunk by its layout without changing anything: a count or string
// past the bytes left throws CBaseStreamException, an unknown chunk or record
// version a std::runtime_error naming it. Stops after the version's last block.
SGUISaveStateInfo GUICheckSaveState(CBaseStreamInput& in);
// Checks the chunk in `bytes` whole, then hands each block the version holds
// to its owner. Errors as GUICheckSaveState, thrown before any owner changed.
SGUISaveStateInfo GUIReadSaveState(const uint8_t* bytes, uint32_t size, const SGUISaveStateOwners& owners);

// The camera blocks as the interface writes them without a visual world
// (each camera at its start pose) and reads them past; in mode order.
void GUIWriteStartCameraBlocks(CBaseStreamOutput& out);
void GUISkipCameraBlocks(CBaseStreamInput& in);
// The visual world's block without a visual world (no reveals, no explored
// ground), and its walk.
void GUIWriteEmptyVisualBlock(CBaseStreamOutput& out);
void GUISkipVisualBlock(CBaseStreamInput& in);
