/*
 * Writes, checks and reads the saved state of the game interface: a version byte, the camera mode,
 * and then a fixed sequence of blocks. Each block is left to its owner when there is one;
 * otherwise an empty block is written or the stored one is skipped. The stream carries no block
 * lengths, so the writer, the check and the reader must agree on the order and size of every
 * block. Reading makes two passes over the same bytes, first a walk that loads nothing, then the
 * real load. The version decides which of the later blocks are present.
 */
#include "gui/GUISaveState.h"

#include "gui/GUIOutcryLayer.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gui/GUIDetailView.h"
#include "gui/GUIGameWidget.h"
#include "gui/GUIMiniMap.h"
#include "gui/GUIMouseCursorManager.h"
#include "gui/GUIMouseToolSelection.h"
#include "gui/GUISelection.h"
#include "gui/GUISelectionManager.h"
#include "gui/GUITutorialMarker.h"
#include "gui/GUITutorialStates.h"
#include "gui/GUITutorialWidget.h"
#include "gui/GUIVisualWorld.h"

namespace {

// Fixed parts of the camera records (version bytes included).
constexpr uint32_t kCameraBaseBytes = 1 + 16 + 48 + 4;
// Comes to 69 + 45 = 114 bytes. WriteStartLookAt must produce exactly this many, as
// SkipCameraBlock steps over them unseen.
constexpr uint32_t kLookAtBytes = kCameraBaseBytes + 1 + 4 + 12 + 12 + 16;
constexpr uint32_t kEntityRefBytes = 12;
// The smallest outcry record: version, kind, u16, three empty strings, u32.
constexpr uint32_t kOutcryMinBytes = 1 + 1 + 2 + 3 * 4 + 4;
// The newest record layout SkipOutcryRecord can walk; a field added to the record needs a higher
// number here and a further step there.
constexpr uint8_t kOutcryRecordVersion = 7;
constexpr uint32_t kTutorialEntryMinBytes = 1 + 4 + 4 + 4 + 1 + 12;
// Stands where the marker 1 would announce a width, a height and the coverage bytes.
constexpr uint32_t kCoverageNone = 0xBAADF00D;
constexpr uint8_t kRevealBlockVersion = 2;

[[noreturn]] void Unknown(const char* block, uint32_t version) {
  throw std::runtime_error(std::string("CGUIGameWidget::Load: unknown ") + block + " version " +
                           std::to_string(version));
}

// Checks the whole length against the stream before reading, so a bad length is caught before the
// loop starts. It then reads in pieces: 2500 bytes go as 1024, 1024 and 452.
void Skip(CBaseStreamInput& in, uint64_t bytes) {
  StreamCheckRemaining(in, bytes);
  uint8_t buffer[1024];
  while (bytes > 0) {
    const auto n = static_cast<uint32_t>(std::min<uint64_t>(bytes, sizeof buffer));
    in.Read(buffer, n);
    bytes -= n;
  }
}

void SkipString(CBaseStreamInput& in) { Skip(in, StreamRead<uint32_t>(in)); }
// The length counts two-byte units. It is widened before doubling, because 0x80000000 units would
// wrap to 0 in 32 bits.
void SkipWString(CBaseStreamInput& in) { Skip(in, uint64_t(StreamRead<uint32_t>(in)) * 2); }

void WriteZeros(CBaseStreamOutput& out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) StreamWrite<uint8_t>(out, 0);
}

// ---- Cameras at their start pose ----

void WriteStartBase(CBaseStreamOutput& out) {
  StreamWrite<uint8_t>(out, 0);
  StreamWriteRun(out, 0.0f, 0.0f, 0.0f, uint32_t{0});
  // The identity matrix, followed by the start position: together the 48 bytes counted in
  // kCameraBaseBytes.
  StreamWriteRun(out, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  StreamWriteRun(out, CGUIGameWidget::kCameraStart[0], CGUIGameWidget::kCameraStart[1],
                 CGUIGameWidget::kCameraStart[2]);
  StreamWrite<float>(out, 0.8f);
}

void WriteStartLookAt(CBaseStreamOutput& out) {
  WriteStartBase(out);
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<float>(out, 0.0f);  // distance
  for (int point = 0; point < 2; ++point) {  // focus and target
    StreamWriteRun(out, CGUIGameWidget::kCameraStart[0], CGUIGameWidget::kCameraStart[1],
                   CGUIGameWidget::kCameraStart[2]);
  }
  StreamWriteRun(out, -5.0f, 2.0f, 1.0f, 0.0f);  // the smoothing's and offset's slopes and biases
}

// Adds a second pose of 1 + 16 + 48 bytes to the base, 134 in all, which is what SkipCameraBlock
// passes over for the debug and out of character cameras.
void WriteStartDebug(CBaseStreamOutput& out) {
  WriteStartBase(out);
  StreamWrite<uint8_t>(out, 0);
  StreamWriteRun(out, 0.0f, 0.0f, 0.0f, uint32_t{0});
  StreamWriteRun(out, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  StreamWriteRun(out, CGUIGameWidget::kCameraStart[0], CGUIGameWidget::kCameraStart[1],
                 CGUIGameWidget::kCameraStart[2]);
}

// Steps over one camera's record by its mode. The sizes are fixed except in the third person
// record, so any change to a camera's layout has to be repeated here and in
// GUIWriteStartCameraBlocks.
void SkipCameraBlock(CBaseStreamInput& in, uint32_t mode) {
  switch (mode) {
    case IGUIVisualWorld::kCameraIso:
      Skip(in, kLookAtBytes + 1 + 12 + 1 + 4);
      break;
    case IGUIVisualWorld::kCameraFree:
    case IGUIVisualWorld::kCameraTrack:
      Skip(in, kLookAtBytes + 1 + 12);
      break;
    case IGUIVisualWorld::kCameraDebug:
    case IGUIVisualWorld::kCameraOutOfCharacter:
      Skip(in, kCameraBaseBytes + 1 + 16 + 48);
      break;
    case IGUIVisualWorld::kCameraStill:
      Skip(in, kLookAtBytes + 1);
      break;
    default: {  // third person
      Skip(in, kLookAtBytes + 1);
      // A nonzero value says that an entity reference follows, which makes the record 189 bytes
      // long instead of 177.
      if (StreamRead<uint32_t>(in) != 0) Skip(in, kEntityRefBytes);
      Skip(in, 1 + 16 + 4 + 4 + 4 + 4 + 12 + 12 + 1);
      break;
    }
  }
}

// ---- The other blocks' empty states and walks ----

void WriteEmptySelection(CBaseStreamOutput& out) {
  StreamWrite<uint8_t>(out, 2);
  for (int i = 0; i < 5; ++i) StreamWrite<uint32_t>(out, 0);
  for (int32_t s = 0; s < kGUISlotCount; ++s) {
    // The hover slot is not stored. Both loops over the slots must leave it out, or all later
    // counts would be read from the wrong place.
    if (s != kGUISlotHover) StreamWrite<uint32_t>(out, 0);
  }
  StreamWrite<uint8_t>(out, 0);  // no dead figures
  StreamWrite<uint32_t>(out, 0);
}

void SkipSelection(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version > 2) Unknown("selection block", version);
  // These five values exist from version 2 on and stand before the slots.
  if (version == 2) Skip(in, 5 * 4);
  for (int32_t s = 0; s < kGUISlotCount; ++s) {
    if (s != kGUISlotHover) Skip(in, uint64_t(StreamReadCount(in, kEntityRefBytes)) * kEntityRefBytes);
  }
  // A version 0 block ends with the slots. Later ones add a byte and the dead figure records of 14
  // bytes each, so three of them take 42 bytes after their count.
  if (version != 0) {
    (void)StreamRead<uint8_t>(in);
    constexpr uint32_t kDeadRecordBytes = 1 + 1 + 12;
    Skip(in, uint64_t(StreamReadCount(in, kDeadRecordBytes)) * kDeadRecordBytes);
  }
}

// Walks the records as the widget and the marker read them, so that a
// record they would misread is refused before anything loads.
void SkipTutorialWidget(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version > 1) Unknown("tutorial widget record", version);
  const uint32_t count = StreamReadCount(in, kTutorialEntryMinBytes);
  // Version 1 has one more value between the count and the entries.
  if (version == 1) (void)StreamRead<uint32_t>(in);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t entry = StreamRead<uint8_t>(in);
    Skip(in, 4);
    SkipString(in);
    SkipString(in);
    Skip(in, 1 + 8);
    // Each entry carries its own version byte, separate from the block's, and a nonzero one means
    // four more bytes at its end.
    if (entry > 0) Skip(in, 4);
  }
}

void SkipOutcryRecord(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version > kOutcryRecordVersion) Unknown("outcry record", version);
  Skip(in, 1 + 2);
  for (int i = 0; i < 3; ++i) SkipString(in);
  Skip(in, 4);
  // The versions build on each other: a record has the fields of its own version and of all
  // earlier ones, in this order. A version 4 record, for instance, goes through the steps for 1,
  // 2, 3 and 4 and ends with a wide string and two bytes.
  if (version >= 1) Skip(in, 4);
  if (version >= 2) {
    for (int i = 0; i < 3; ++i) SkipWString(in);
    Skip(in, 4);
  }
  if (version >= 3) Skip(in, 1);
  if (version >= 4) {
    SkipWString(in);
    Skip(in, 2);
  }
  if (version >= 5) SkipWString(in);
  if (version >= 6) {
    SkipWString(in);
    Skip(in, 4);
  }
  if (version >= 7) SkipString(in);
}

void SkipOutcries(CBaseStreamInput& in) {
  // The layer never tested its block's version byte.
  (void)StreamRead<uint8_t>(in);
  const uint32_t count = StreamReadCount(in, kOutcryMinBytes);
  for (uint32_t i = 0; i < count; ++i) SkipOutcryRecord(in);
}

void SkipCursors(CBaseStreamInput& in) {
  // The leading byte is passed over together with the three values after it, without a version
  // test.
  Skip(in, 1 + 12);
  SkipString(in);
  SkipString(in);
}

void SkipTutorialMarker(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version > 1) Unknown("tutorial marker record", version);
  Skip(in, version == 1 ? 4 + 4 : 4);
  SkipString(in);
  Skip(in, 16);
}

void SkipTutorialStates(CBaseStreamInput& in) {
  (void)StreamRead<uint8_t>(in);
  // Four bytes is the least a name can take, its length alone.
  const uint32_t count = StreamReadCount(in, 4);
  for (uint32_t i = 0; i < count; ++i) SkipString(in);
}

// Shared by the check and the load. The version is tested before anything else is read, since the
// layout of the rest depends on it. The camera mode is handed back to the caller and not applied
// here.
SGUISaveStateInfo ReadHead(CBaseStreamInput& in) {
  SGUISaveStateInfo info;
  info.version = StreamRead<uint8_t>(in);
  if (info.version > kGUISaveStateVersion) Unknown("interface state", info.version);
  info.cameraMode = StreamRead<uint8_t>(in);
  return info;
}

}  // namespace

// Each version keeps the blocks of those before it: version 3 has the cameras, selection,
// selection tool, visual world, tutorial widget and outcries, but no panels or cursors. An unknown
// version gives 0.
uint32_t GUISaveStateBlocks(uint8_t version) {
  if (version > kGUISaveStateVersion) return 0;
  uint32_t blocks = kGUIBlockCameras | kGUIBlockSelection | kGUIBlockSelectionTool;
  if (version >= 1) blocks |= kGUIBlockVisualWorld;
  if (version >= 2) blocks |= kGUIBlockTutorialWidget;
  if (version >= 3) blocks |= kGUIBlockOutcries;
  // These two blocks arrived together, as did the two of version 5. The readers test just the
  // first of each pair, so a pair must not be split between versions.
  if (version >= 4) blocks |= kGUIBlockDetailView | kGUIBlockMiniMap;
  if (version >= 5) blocks |= kGUIBlockCursors | kGUIBlockTutorialMarker;
  if (version >= 6) blocks |= kGUIBlockTutorialStates;
  return blocks;
}

// Gives every camera a record at its start pose. The records must follow the numbering of the
// camera modes, because GUISkipCameraBlocks walks them by counting the mode up from 0.
void GUIWriteStartCameraBlocks(CBaseStreamOutput& out) {
  WriteStartLookAt(out);  // iso
  StreamWrite<uint8_t>(out, 0);
  StreamWriteRun(out, uint32_t{0}, 0.0f, 0.0f);
  StreamWrite<int8_t>(out, 0);
  StreamWrite<uint32_t>(out, 0);
  WriteStartLookAt(out);  // free
  StreamWrite<uint8_t>(out, 0);
  StreamWriteRun(out, uint32_t{0}, 0.0f, uint32_t{0});
  WriteStartDebug(out);
  WriteStartLookAt(out);  // still
  StreamWrite<uint8_t>(out, 0);
  WriteStartLookAt(out);  // third person, following nobody
  StreamWrite<uint8_t>(out, 1);
  // Zero means that no entity reference follows.
  StreamWrite<uint32_t>(out, 0);
  StreamWrite<uint8_t>(out, 0);
  StreamWriteRun(out, 0.0f, 0.0f, 0.0f, 0.0f);
  StreamWriteRun(out, 0.0f, uint32_t{0}, uint32_t{0}, 0.0f);
  WriteZeros(out, 24);
  StreamWrite<int8_t>(out, 0);
  WriteStartLookAt(out);  // track
  StreamWrite<uint8_t>(out, 0);
  StreamWriteRun(out, uint32_t{0}, 0.0f, 0.0f);
  WriteStartDebug(out);  // out of character
}

void GUISkipCameraBlocks(CBaseStreamInput& in) {
  for (uint32_t mode = 0; mode < IGUIVisualWorld::kCameraCount; ++mode) SkipCameraBlock(in, mode);
}

void GUIWriteEmptyVisualBlock(CBaseStreamOutput& out) {
  StreamWrite<uint8_t>(out, 1);
  StreamWrite<uint8_t>(out, kRevealBlockVersion);
  StreamWrite<uint32_t>(out, 0);
  StreamWrite<uint32_t>(out, kCoverageNone);
}

void GUISkipVisualBlock(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != 1) Unknown("visual world block", version);
  const uint8_t reveals = StreamRead<uint8_t>(in);
  if (reveals > kRevealBlockVersion) Unknown("reveal block", reveals);
  // The key count has four bytes in version 2 and a single byte before that.
  const uint32_t keys = reveals == 2 ? StreamReadCount(in, 8) : StreamRead<uint8_t>(in);
  for (uint32_t k = 0; k < keys; ++k) {
    Skip(in, 4);
    // Version 0 has exactly one 16-byte record per key, later versions a count and then the
    // records. A key with three of them takes 4 + 4 + 48 = 56 bytes.
    Skip(in, reveals == 0 ? 16 : uint64_t(StreamReadCount(in, 16)) * 16);
  }
  const uint32_t marker = StreamRead<uint32_t>(in);
  if (marker == kCoverageNone) return;
  if (marker != 1) Unknown("explored ground marker", marker);
  const uint32_t width = StreamRead<uint32_t>(in);
  const uint32_t height = StreamRead<uint32_t>(in);
  // One byte per cell, multiplied in 64 bits: 70000 by 70000 would not fit in 32.
  Skip(in, uint64_t(width) * height);
}

// The defaults for a world that does not override them: it still writes and reads past complete
// blocks, so the stream stays in step.
void IGUIVisualWorld::SaveCameraBlocks(CBaseStreamOutput& out) const { GUIWriteStartCameraBlocks(out); }
void IGUIVisualWorld::LoadCameraBlocks(CBaseStreamInput& in) { GUISkipCameraBlocks(in); }
void IGUIVisualWorld::SaveVisualState(CBaseStreamOutput& out) const { GUIWriteEmptyVisualBlock(out); }
void IGUIVisualWorld::LoadVisualState(CBaseStreamInput& in) { GUISkipVisualBlock(in); }

void GUIWriteSaveState(CBaseStreamOutput& out, const SGUISaveStateOwners& owners) {
  StreamWrite<uint8_t>(out, kGUISaveStateVersion);
  const auto progress = [&owners](uint32_t percent) {
    if (owners.progress) owners.progress(percent);
  };
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(owners.cameraMode));
  if (owners.world) owners.world->SaveCameraBlocks(out);
  else GUIWriteStartCameraBlocks(out);
  progress(30);
  if (owners.world) owners.world->SaveVisualState(out);
  else GUIWriteEmptyVisualBlock(out);
  progress(35);
  if (owners.selection) owners.selection->Save(out);
  else WriteEmptySelection(out);
  progress(40);
  if (owners.selectionTool) {
    owners.selectionTool->Save(out);
  } else {
    // Two bytes, the size the readers skip when there is no selection tool.
    StreamWrite<uint8_t>(out, 0);
    StreamWrite<uint8_t>(out, 0);
  }
  progress(50);
  if (owners.tutorialWidget) {
    owners.tutorialWidget->Save(out);
  } else {
    // The version 1 layout: a count of 0 and the extra value that follows it.
    StreamWrite<uint8_t>(out, 1);
    StreamWriteRun(out, uint32_t{0}, uint32_t{0});
  }
  progress(55);
  if (owners.outcries) {
    owners.outcries->Save(out);
  } else {
    StreamWrite<uint8_t>(out, 0);
    StreamWrite<uint32_t>(out, 0);
  }
  progress(60);
  // The detail view comes first, then the minimap. An absent panel is written as five bytes, and
  // both readers count on five for each.
  for (int panel = 0; panel < 2; ++panel) {
    if (panel == 0 && owners.detailView) {
      owners.detailView->Save(out);
    } else if (panel == 1 && owners.miniMap) {
      owners.miniMap->Save(out);
    } else {
      StreamWrite<uint8_t>(out, 0);
      StreamWrite<uint32_t>(out, 0);
    }
    progress(panel == 0 ? 70 : 80);
  }
  if (owners.cursors) {
    owners.cursors->Save(out);
  } else {
    StreamWrite<uint8_t>(out, 0);
    StreamWriteRun(out, uint32_t{0}, uint32_t{1}, uint32_t{0});
    StreamWriteString(out, "");
    StreamWriteString(out, "");
  }
  progress(90);
  if (owners.tutorialMarker) {
    owners.tutorialMarker->Save(out);
  } else {
    StreamWrite<uint8_t>(out, 1);
    StreamWriteRun(out, uint32_t{0}, uint32_t{0});
    StreamWriteString(out, "");
    WriteZeros(out, 16);
  }
  progress(95);
  StreamWrite<uint8_t>(out, 0);
  if (owners.tutorialStates) {
    // The set is sorted, so the same states give the same bytes whatever order they were set in.
    const std::set<std::string>& states = owners.tutorialStates->GetSetStates();
    StreamWrite<uint32_t>(out, static_cast<uint32_t>(states.size()));
    for (const std::string& name : states) StreamWriteString(out, name);
  } else {
    StreamWrite<uint32_t>(out, 0);
  }
}

// Walks the whole state without loading any of it and throws on a version it does not know. Its
// steps must mirror GUIReadSaveState block by block.
SGUISaveStateInfo GUICheckSaveState(CBaseStreamInput& in) {
  const SGUISaveStateInfo info = ReadHead(in);
  const uint32_t blocks = GUISaveStateBlocks(info.version);
  GUISkipCameraBlocks(in);
  if (blocks & kGUIBlockVisualWorld) GUISkipVisualBlock(in);
  SkipSelection(in);
  Skip(in, 2);
  if (blocks & kGUIBlockTutorialWidget) SkipTutorialWidget(in);
  if (blocks & kGUIBlockOutcries) SkipOutcries(in);
  // Ten bytes for two panels of five each.
  if (blocks & kGUIBlockDetailView) Skip(in, 1 + 4 + 1 + 4);  // and the minimap's
  if (blocks & kGUIBlockCursors) {
    SkipCursors(in);
    SkipTutorialMarker(in);
  }
  if (blocks & kGUIBlockTutorialStates) SkipTutorialStates(in);
  return info;
}

SGUISaveStateInfo GUIReadSaveState(const uint8_t* bytes, uint32_t size, const SGUISaveStateOwners& owners) {
  {
    // The check runs on a stream of its own and comes first, so a state it refuses throws before
    // any owner has been changed.
    CBaseMemoryStreamInput check(bytes, size, false);
    GUICheckSaveState(check);
  }
  // Starts again at the first byte, as the check has used up its own stream.
  CBaseMemoryStreamInput in(bytes, size, false);
  const SGUISaveStateInfo info = ReadHead(in);
  const uint32_t blocks = GUISaveStateBlocks(info.version);
  // From here on, an owner's load must consume as many bytes as the skip in its else branch;
  // otherwise the following blocks would be misread although the check passed.
  if (owners.world) owners.world->LoadCameraBlocks(in);
  else GUISkipCameraBlocks(in);
  if (blocks & kGUIBlockVisualWorld) {
    if (owners.world) owners.world->LoadVisualState(in);
    else GUISkipVisualBlock(in);
  }
  if (owners.selection) owners.selection->Load(in);
  else SkipSelection(in);
  if (owners.selectionTool) owners.selectionTool->Load(in);
  else Skip(in, 2);
  if (blocks & kGUIBlockTutorialWidget) {
    if (owners.tutorialWidget) owners.tutorialWidget->Load(in);
    else SkipTutorialWidget(in);
  }
  if (blocks & kGUIBlockOutcries) {
    if (owners.outcries) owners.outcries->Load(in);
    else SkipOutcries(in);
  }
  if (blocks & kGUIBlockDetailView) {
    if (owners.detailView) owners.detailView->Load(in);
    else Skip(in, 5);
    if (owners.miniMap) owners.miniMap->Load(in);
    else Skip(in, 5);
  }
  if (blocks & kGUIBlockCursors) {
    if (owners.cursors) owners.cursors->Load(in);
    else SkipCursors(in);
    if (owners.tutorialMarker) owners.tutorialMarker->Load(in);
    else SkipTutorialMarker(in);
  }
  // The set tutorial states belong to the running game's scripts, which
  // keep them with their own state; this block is only read past.
  if (blocks & kGUIBlockTutorialStates) SkipTutorialStates(in);
  return info;
}
