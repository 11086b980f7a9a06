// The interface's chunk of a savegame (9007) without a running game: its
// bytes, the blocks each version holds, and damaged chunks.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "gui/GUISaveState.h"
#include "gui/GUITutorialMarker.h"
#include "gui/GUITutorialStates.h"
#include "gui/GUITutorialWidget.h"
#include "support/UiTestDesktop.h"

namespace {

std::string Bytes(const CBaseMemoryStreamOutput& out) {
  return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetSize());
}

std::string Hex(const std::string& bytes) {
  std::string s;
  char b[3];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x", c);
    s += b;
  }
  return s;
}

// Bytes left after the walk of the chunk.
uint64_t LeftAfterCheck(const std::string& bytes, SGUISaveStateInfo* info = nullptr) {
  CBaseMemoryStreamInput in(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  const SGUISaveStateInfo read = GUICheckSaveState(in);
  if (info) *info = read;
  return in.GetRemaining();
}

// The block sizes of a chunk written without owners, in stored order.
struct SBlock {
  EGUISaveBlock block;
  uint32_t size;
};
constexpr SBlock kEmptyBlocks[] = {
    {kGUIBlockCameras, 132 + 127 + 134 + 115 + 177 + 127 + 134},
    {kGUIBlockVisualWorld, 10},
    {kGUIBlockSelection, 1 + 20 + 12 * 4 + 5},
    {kGUIBlockSelectionTool, 2},
    {kGUIBlockTutorialWidget, 9},
    {kGUIBlockOutcries, 5},
    {kGUIBlockDetailView, 5},
    {kGUIBlockMiniMap, 5},
    {kGUIBlockCursors, 21},
    {kGUIBlockTutorialMarker, 29},
    {kGUIBlockTutorialStates, 5 + 5 + 5},
};

class GUISaveStateTest : public testing::Test {
 protected:
  void SetUp() override {
    states.SetState("A");
    states.SetState("B");
    owners.tutorialStates = &states;
    owners.cameraMode = 4;
    CBaseMemoryStreamOutput out;
    GUIWriteSaveState(out, owners);
    whole = Bytes(out);
    size_t at = 2;
    for (const SBlock& b : kEmptyBlocks) {
      blocks.push_back(whole.substr(at, b.size));
      at += b.size;
    }
  }
  // A chunk of an older version: the head and the given blocks.
  std::string OfVersion(uint8_t version, uint32_t held) const {
    std::string s{char(version), char(4)};
    for (size_t i = 0; i < blocks.size(); ++i) {
      if (held & kEmptyBlocks[i].block) s += blocks[i];
    }
    return s;
  }

  CGUITutorialStates states;
  SGUISaveStateOwners owners;
  std::string whole;
  std::vector<std::string> blocks;
};

TEST_F(GUISaveStateTest, WholeChunkWithoutOwnersHasTheTabledBytes) {
  size_t total = 2;
  for (const SBlock& b : kEmptyBlocks) total += b.size;
  ASSERT_EQ(whole.size(), total);
  EXPECT_EQ(Hex(whole.substr(0, 2)), "0604");  // version 6, third-person camera
  // The iso camera at its start pose: version, angles, identity rotation,
  // position (150, 30, 150), field of view 0.8, then its look-at record.
  EXPECT_EQ(Hex(whole.substr(2, 70)),
            "00"
            "00000000000000000000000000000000"
            "0000803f000000000000000000000000"
            "0000803f000000000000000000000000"
            "0000803f"
            "00001643"
            "0000f041"
            "00001643"
            "cdcc4c3f"
            "01");
  // The third-person camera follows nobody.
  EXPECT_EQ(Hex(blocks[0].substr(132 + 127 + 134 + 115 + 114, 6)), "010000000000");
  EXPECT_EQ(Hex(whole.substr(2 + kEmptyBlocks[0].size)),
            // visual world: version 1, reveal block 2 without keys, no explored ground
            "01" "02" "00000000" "0df0adba"
            // selection manager: version 2, five group flags, twelve empty slots, no dead figures
            "02" + std::string(20 * 2, '0') + std::string(48 * 2, '0') + "00" "00000000"
            // selection tool and its camera tool
            "0000"
            // tutorial widget: version 1, no entries, flag 0
            "01" "00000000" "00000000"
            // outcry layer, detail view, minimap
            "00" "00000000" "00" "00000000" "00" "00000000"
            // cursors: no override, normal cursor visible, two empty names
            "00" "00000000" "01000000" "00000000" "00000000" "00000000"
            // tutorial marker
            "01" "00000000" "00000000" "00000000" + std::string(16 * 2, '0') +
            // the set tutorial states "A" and "B"
            "00" "02000000" "0100000041" "0100000042");
  // Read, the states block is passed over: the set belongs to the scripts'
  // own chunk, and the interface's view is not touched.
  CGUITutorialStates view;
  SGUISaveStateOwners into = owners;
  into.tutorialStates = &view;
  GUIReadSaveState(reinterpret_cast<const uint8_t*>(whole.data()), static_cast<uint32_t>(whole.size()), into);
  EXPECT_FALSE(view.IsStateSet("A"));
  EXPECT_FALSE(view.IsStateSet("B"));
}

// The tutorial panel's texts and the marker are written by their owners and
// read back by them: save, load into fresh ones, save again gives the same
// chunk; a record version they cannot read is refused before either changes.
TEST_F(GUISaveStateTest, TutorialTextsAndMarkerSurviveSaveLoadSave) {
  CUiTestDesktop ui;
  auto* panel = new CGUITutorialWidget(nullptr, false);
  auto* marker = new CGUITutorialMarker(nullptr);
  ui.Desktop().AddChild(panel);
  ui.Desktop().AddChild(marker);
  panel->AddText(7, "tt_Seven", "seven", 1, 0xFF00FF00);
  panel->AddText(8, "tt_Eight", "eight", 0, 0xFFFFFFFF);
  panel->SetSolved(8);
  marker->SetMarker({100, 200, 150, 230}, "marker.tga");
  owners.tutorialWidget = panel;
  owners.tutorialMarker = marker;
  CBaseMemoryStreamOutput first;
  GUIWriteSaveState(first, owners);
  const std::string saved = Bytes(first);
  EXPECT_GT(saved.size(), whole.size());
  EXPECT_NE(saved.find("tt_Eight"), std::string::npos);
  EXPECT_NE(saved.find("marker.tga"), std::string::npos);

  auto* panel2 = new CGUITutorialWidget(nullptr, false);
  auto* marker2 = new CGUITutorialMarker(nullptr);
  ui.Desktop().AddChild(panel2);
  ui.Desktop().AddChild(marker2);
  SGUISaveStateOwners into = owners;
  into.tutorialWidget = panel2;
  into.tutorialMarker = marker2;
  GUIReadSaveState(reinterpret_cast<const uint8_t*>(saved.data()), static_cast<uint32_t>(saved.size()), into);
  EXPECT_TRUE(marker2->IsActive());
  CBaseMemoryStreamOutput again;
  GUIWriteSaveState(again, into);
  EXPECT_EQ(Hex(Bytes(again)), Hex(saved));

  // The marker record's version byte raised to 2.
  std::string bad = saved;
  const size_t markerAt = saved.find("marker.tga") - 4 - 4 - 4 - 1;
  ASSERT_EQ(bad[markerAt], char(1));
  bad[markerAt] = 2;
  auto* panel3 = new CGUITutorialWidget(nullptr, false);
  ui.Desktop().AddChild(panel3);
  into.tutorialWidget = panel3;
  EXPECT_THROW(GUIReadSaveState(reinterpret_cast<const uint8_t*>(bad.data()), static_cast<uint32_t>(bad.size()), into),
               std::runtime_error);
  CBaseMemoryStreamOutput untouched;
  panel3->Save(untouched);
  EXPECT_EQ(untouched.GetSize(), 9u);  // still no texts
}

// The tutorial's three records inside a whole chunk: the panel with a text
// on screen and a solved one queued, the marker set, one state set. Every
// block before them is as without owners; theirs and the ones between have
// these bytes.
TEST_F(GUISaveStateTest, TutorialRecordsInsideTheWholeChunkHaveTheirBytes) {
  CUiTestDesktop ui;
  auto* panel = new CGUITutorialWidget(nullptr, false);
  auto* marker = new CGUITutorialMarker(nullptr);
  ui.Desktop().AddChild(panel);
  ui.Desktop().AddChild(marker);
  panel->AddText(7, "tt_Seven", "seven", 1, 0x0000FF00);
  panel->AddText(8, "tt_Eight", "eight", 0, 0x00FFFFFF);
  panel->SetSolved(8);
  marker->SetMarker({100, 200, 150, 230}, "m.tga");
  CGUITutorialStates set;
  set.SetState("kTutState_AvatarPortraitRMB");
  SGUISaveStateOwners tutorial = owners;
  tutorial.tutorialWidget = panel;
  tutorial.tutorialMarker = marker;
  tutorial.tutorialStates = &set;
  CBaseMemoryStreamOutput out;
  GUIWriteSaveState(out, tutorial);
  const std::string chunk = Bytes(out);
  size_t widget = 2;
  for (size_t i = 0; kEmptyBlocks[i].block != kGUIBlockTutorialWidget; ++i) widget += kEmptyBlocks[i].size;
  EXPECT_EQ(Hex(chunk.substr(0, widget)), Hex(whole.substr(0, widget)));
  EXPECT_EQ(Hex(chunk.substr(widget)),
            // tutorial widget: version 1, two texts, shown flag 1
            "01" "02000000" "01000000"
            // the text on screen: version 1, id 7, tag, text, kind 1, colour, not solved, not elapsed
            "01" "07000000" "08000000" "74745f536576656e" "05000000" "736576656e" "01" "00ff0000" "00000000"
            "00000000"
            // the queued text: id 8, kind 0, solved
            "01" "08000000" "08000000" "74745f4569676874" "05000000" "6569676874" "00" "ffffff00" "01000000"
            "00000000"
            // outcry layer, detail view, minimap, cursors as without owners
            "00" "00000000" "00" "00000000" "00" "00000000"
            "00" "00000000" "01000000" "00000000" "00000000" "00000000"
            // tutorial marker: version 1, active, shown, "m.tga", left 100, top 200, right 150, bottom 230
            "01" "01000000" "01000000" "05000000" "6d2e746761" "0000c842" "00004843" "00001643" "00006643"
            // tutorial states: version 0, one name
            "00" "01000000" "1b000000" "6b5475745374617465" "5f417661746172506f727472616974524d42");
  EXPECT_EQ(LeftAfterCheck(chunk), 0u);
}

TEST_F(GUISaveStateTest, EachVersionHoldsExactlyItsBlocks) {
  // The format's table: what each version adds to the one before.
  const uint32_t added[] = {
      kGUIBlockCameras | kGUIBlockSelection | kGUIBlockSelectionTool,
      kGUIBlockVisualWorld,
      kGUIBlockTutorialWidget,
      kGUIBlockOutcries,
      kGUIBlockDetailView | kGUIBlockMiniMap,
      kGUIBlockCursors | kGUIBlockTutorialMarker,
      kGUIBlockTutorialStates,
  };
  static_assert(std::size(added) == kGUISaveStateVersion + 1);
  uint32_t expected = 0;
  for (uint8_t version = 0; version <= kGUISaveStateVersion; ++version) {
    SCOPED_TRACE(int(version));
    expected |= added[version];
    EXPECT_EQ(GUISaveStateBlocks(version), expected);
    // The chunk is built from the table, so the reader's walk is checked
    // against it and not against itself.
    const std::string chunk = OfVersion(version, expected);
    SGUISaveStateInfo info;
    EXPECT_EQ(LeftAfterCheck(chunk, &info), 0u);
    EXPECT_EQ(info.version, version);
    EXPECT_EQ(info.cameraMode, 4);
    // What follows the version's last block stays unread.
    EXPECT_EQ(LeftAfterCheck(chunk + "xyz"), 3u);
  }
  EXPECT_EQ(expected, 0x7FFu);
  EXPECT_EQ(OfVersion(6, expected), whole);
  EXPECT_EQ(GUISaveStateBlocks(7), 0u);
  // Without the visual world, version 0 goes from the cameras to the selection.
  EXPECT_EQ(OfVersion(0, added[0]).size(), 2u + kEmptyBlocks[0].size + kEmptyBlocks[2].size + 2);
}

TEST_F(GUISaveStateTest, DamagedChunksEndInNamedErrors) {
  auto patched = [this](size_t at, const std::string& bytes) {
    std::string s = whole;
    s.replace(at, bytes.size(), bytes);
    return s;
  };
  const size_t visual = 2 + kEmptyBlocks[0].size;
  const size_t selection = visual + kEmptyBlocks[1].size;
  const size_t outcries = selection + kEmptyBlocks[2].size + 2 + 9;
  const size_t cursors = outcries + 5 + 10;
  const size_t states = cursors + 21 + 29;
  struct SCase {
    const char* name;
    std::string bytes;
    bool streamError;  // else a runtime error naming the version
  };
  const std::string huge = "\xff\xff\xff\x7f";
  const SCase cases[] = {
      {"unknown chunk version", patched(0, "\x07"), false},
      {"unknown visual block version", patched(visual, "\x02"), false},
      {"reveal keys past the end", patched(visual + 2, huge), true},
      {"unknown explored-ground marker", patched(visual + 6, std::string("\x02\0\0\0", 4)), false},
      {"unknown selection block version", patched(selection, "\x03"), false},
      {"selection count past the end", patched(selection + 21, huge), true},
      {"outcry count past the end", patched(outcries + 1, huge), true},
      {"cursor name past the end", patched(cursors + 13, huge), true},
      {"state count past the end", patched(states + 1, huge), true},
      {"state name past the end", patched(states + 5, huge), true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.streamError) {
      EXPECT_THROW(LeftAfterCheck(c.bytes), CBaseStreamException);
    } else {
      EXPECT_THROW(
          {
            try {
              LeftAfterCheck(c.bytes);
            } catch (const CBaseStreamException&) {
              ADD_FAILURE() << "a stream error, not a named version";
              throw std::runtime_error("");
            }
          },
          std::runtime_error);
    }
  }
  // Every cut short chunk is refused.
  for (size_t n = 0; n < whole.size(); ++n) {
    EXPECT_THROW(LeftAfterCheck(whole.substr(0, n)), std::exception) << n;
  }
}

TEST_F(GUISaveStateTest, OutcryRecordsAreReadByTheirOwnVersion) {
  // An outcry block of one record per version 0-7, every field filled.
  auto record = [](uint8_t version) {
    CBaseMemoryStreamOutput out;
    StreamWrite<uint8_t>(out, version);
    StreamWrite<uint8_t>(out, 2);
    StreamWrite<uint16_t>(out, 5);
    for (const char* s : {"tag", "speaker", "text"}) StreamWriteString(out, s);
    StreamWrite<uint32_t>(out, 0xFFFFFFFF);
    if (version >= 1) StreamWrite<uint32_t>(out, 1);
    if (version >= 2) {
      for (const char16_t* s : {u"a", u"bc", u"def"}) StreamWriteWString(out, s);
      StreamWriteRun(out, uint16_t{1}, uint16_t{2});
    }
    if (version >= 3) StreamWrite<uint8_t>(out, 0x7F);
    if (version >= 4) {
      StreamWriteWString(out, u"reward");
      StreamWrite<uint16_t>(out, 3);
    }
    if (version >= 5) StreamWriteWString(out, u"xp");
    if (version >= 6) {
      StreamWriteWString(out, u"level");
      StreamWrite<uint32_t>(out, 9);
    }
    if (version >= 7) StreamWriteString(out, "speech.mp3");
    return Bytes(out);
  };
  const size_t outcries = 2 + kEmptyBlocks[0].size + kEmptyBlocks[1].size + kEmptyBlocks[2].size + 2 + 9;
  std::string block = std::string("\x00", 1) + std::string("\x08\0\0\0", 4);
  for (uint8_t v = 0; v <= 7; ++v) block += record(v);
  std::string chunk = whole;
  chunk.replace(outcries, 5, block);
  EXPECT_EQ(LeftAfterCheck(chunk), 0u);
  chunk = whole;
  chunk.replace(outcries, 5, std::string("\x00\x01\0\0\0", 5) + record(7).replace(0, 1, "\x08"));
  EXPECT_THROW(LeftAfterCheck(chunk), std::runtime_error);
}

}  // namespace
