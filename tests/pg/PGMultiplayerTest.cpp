// The multiplayer preparation's records and texts: the wire forms of the
// session description and the preparation messages (byte goldens and
// refused payloads), the fraction and error texts, the joinability test of a
// found game, and the room base's cells, random fraction and leaver notices.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "PgTestShell.h"
#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/FastRandom.h"
#include "base/StringConversion.h"
#include "gui/GUILocalization.h"
#include "log/LogAvatarSaveGame.h"
#include "log/LogSaveGame.h"
#include "log/LogTeamSetup.h"
#include "net/NetMsg.h"
#include "pg/PGMultiplayerBase.h"
#include "pg/PGMultiplayerTexts.h"
#include "pg/PGPrepareMessages.h"
#include "pg/PGSetupRecords.h"
#include "support/PgSessionFakes.h"
#include "support/UiDialogKit.h"
#include "ui/UIButton.h"
#include "ui/UIDesktop.h"
#include "ui/UIMessageBoxDialog.h"
#include "ui/UIDropDown.h"
#include "ui/UILabel.h"
#include "ui/UIListView.h"

namespace {

// Copies the written bytes, so the vector doesn't depend on the stream afterwards.
std::vector<uint8_t> OutBytes(const CBaseMemoryStreamOutput& out) {
  return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}

// Little-endian read: bytes 9E 4F 01 00 give 85918. The top byte is cast before the shift because
// a uint8_t promotes to int, where a value of 128 or more shifted by 24 would reach the sign bit.
// There is no range check, so the callers assert the buffer's size first.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// The payload goes in unframed, so a test can hand the readers any bytes, including none.
CNetMsg PrepMessage(uint16_t kind, const std::vector<uint8_t>& payload) {
  CBaseMemoryStreamInput in(payload.data(), static_cast<uint32_t>(payload.size()), false);
  return CNetMsg(kind, kNetChannelPregame, 0, in);
}

// The taken place the tests start from. Its values are repeated as literals in the byte checks of
// the place message, so a change here has to be made there too.
SPlayerSlotInfo Ayla() {
  SPlayerSlotInfo info;
  info.SlotIndex = 2;
  info.PlayerId = 7;
  info.SetName(u"Ayla");
  info.State = kSlotTaken;
  info.OwnerId = 0;
  info.Type = kSlotHuman;
  info.Fraction = 8;
  info.Team = 2;
  info.Color = 3;
  info.Ready = 1;
  return info;
}

}  // namespace

TEST(PGSessionInfo, WireFormIs588BytesWithCutTexts) {
  SSessionInfo info;
  // Both texts are longer than their fields, 600 over 512 bytes and 30 over 24 units, so the write
  // has to cut them.
  info.MapPath = std::string(600, 'm');
  info.Password = std::u16string(30, u'p');
  info.GameMode = kPGGameModeCoop;
  info.Product = kProductAddon1;
  CBaseMemoryStreamOutput out;
  info.Write(out);
  const std::vector<uint8_t> b = OutBytes(out);
  // An ASSERT, since the offsets below index the vector directly. The last word starts at 584, and
  // 584 + 4 gives the 588.
  ASSERT_EQ(b.size(), 588u);
  EXPECT_EQ(U32At(b, 0), 85918u);
  EXPECT_EQ(b[4], 3);
  EXPECT_EQ(b[5 + 511], 'm');  // 512 bytes of path, no terminator
  EXPECT_EQ(b[529], 2);
  // Units are two bytes wide, so the 24th starts 23 * 2 = 46 bytes into the password, which itself
  // starts at 530.
  EXPECT_EQ(b[530 + 46], 'p');  // the 24th unit
  EXPECT_EQ(b[579], 2);
  EXPECT_EQ(U32At(b, 580), 2u);
  EXPECT_EQ(U32At(b, 584), 2u);

  // With no terminator in a full field, the reader has to stop at the field's width: the path
  // comes back as 512 characters and the password as 24 units.
  SSessionInfo back;
  CBaseMemoryStreamInput in(b.data(), 588, false);
  back.Read(in);
  EXPECT_EQ(back.MapPath, std::string(512, 'm'));
  EXPECT_EQ(back.Password, std::u16string(24, u'p'));
  EXPECT_EQ(back.Product, kProductAddon1);

  // A description one byte short is refused whole.
  SSessionInfo untouched;
  // The path lies complete in the first 517 bytes, so a reader that assigned fields as it went
  // would already have replaced this value when the missing last byte is noticed.
  untouched.MapPath = "kept";
  CBaseMemoryStreamInput shortIn(b.data(), 587, false);
  EXPECT_THROW(untouched.Read(shortIn), CBaseStreamException);
  EXPECT_EQ(untouched.MapPath, "kept");
}

TEST(PGPrepareMessages, PlaceIs125BytesWithReservedBeforeReady) {
  CBaseMemoryStreamOutput out;
  Ayla().Write(out);
  const std::vector<uint8_t> b = OutBytes(out);
  // The name field takes 50 two-byte units, bytes 8 to 107, which puts the state at 108. The ready
  // word at 121 closes the record at 125.
  ASSERT_EQ(b.size(), 125u);
  EXPECT_EQ(U32At(b, 0), 2u);
  EXPECT_EQ(U32At(b, 4), 7u);
  EXPECT_EQ(b[8], 'A');
  // The fourth letter: 8 + 3 * 2 = 14.
  EXPECT_EQ(b[14], 'a');
  EXPECT_EQ(b[108], 2);           // state
  EXPECT_EQ(U32At(b, 109), 0u);   // owner
  EXPECT_EQ(b[113], 1);           // type
  EXPECT_EQ(b[114], 8);           // fraction
  EXPECT_EQ(b[115], 2);           // team
  EXPECT_EQ(b[116], 3);           // colour
  EXPECT_EQ(U32At(b, 117), 0u);   // reserved
  EXPECT_EQ(U32At(b, 121), 1u);   // ready

  // A name of 60 units is cut to 50. The last one kept starts at 8 + 49 * 2 = 106, and the state
  // behind it must still read 2, which shows that the name did not run over its field.
  SPlayerSlotInfo full = Ayla();
  full.SetName(std::u16string(60, u'z'));
  CBaseMemoryStreamOutput fullOut;
  full.Write(fullOut);
  const std::vector<uint8_t> f = OutBytes(fullOut);
  EXPECT_EQ(f[8 + 98], 'z');  // the 50th unit, no terminator after it
  EXPECT_EQ(f[108], 2);

  SPlayerSlotInfo back;
  // Reads the full-width name back through the message reader, so the fields behind it also prove
  // that the reader advances by the whole 100 bytes.
  ASSERT_TRUE(PGReadSlotInfoMessage(7, PrepMessage(kNetMsgSlotInfo, f), back));
  EXPECT_EQ(back.GetName(), std::u16string(50, u'z'));
  EXPECT_EQ(back.Fraction, 8u);
  EXPECT_EQ(back.Ready, 1u);
}

// The words are the player's id, a zero and the owner's id, in that order, followed by the setup
// in the form its own Save writes.
TEST(PGPrepareMessages, StartEntryIsThreeWordsAndTheSetup) {
  SPlayerStartEntry entry;
  entry.PlayerId = 9;
  entry.OwnerId = 46;
  entry.Setup.Seed = 77;
  entry.Setup.GameMode = 3;
  entry.Setup.Players.emplace_back("Ayla", 9, 2, 1, 0, 1, 1, CRPGData());
  CBaseMemoryStreamOutput out;
  entry.Write(out);
  const std::vector<uint8_t> b = OutBytes(out);
  CBaseMemoryStreamOutput setupOut;
  entry.Setup.Save(setupOut);
  // The setup is compared with a separate Save of the same object instead of fixed bytes, so this
  // test pins the 12 bytes in front of it and not the setup's own layout.
  ASSERT_EQ(b.size(), 12 + setupOut.GetSize());
  EXPECT_EQ(U32At(b, 0), 9u);
  EXPECT_EQ(U32At(b, 4), 0u);
  EXPECT_EQ(U32At(b, 8), 46u);
  EXPECT_EQ(0, std::memcmp(b.data() + 12, setupOut.GetData(), setupOut.GetSize()));

  SPlayerStartEntry back;
  ASSERT_TRUE(PGReadGameStartMessage(1, PrepMessage(kNetMsgGameStart, b), back));
  EXPECT_EQ(back.PlayerId, 9u);
  EXPECT_EQ(back.Setup.Seed, 77);
  // Stops the test here if the list is empty, as the next line indexes it.
  ASSERT_EQ(back.Setup.Players.size(), 1u);
  EXPECT_EQ(back.Setup.Players[0].Name, "Ayla");
}

// A payload has to be used up exactly: a place of 125 bytes is refused with 124 and with 126. The
// readers report this by returning false, so a bad message does not end in an exception for the
// caller.
TEST(PGPrepareMessages, PayloadsThatDoNotReadWholeAreDropped) {
  CBaseMemoryStreamOutput place;
  Ayla().Write(place);
  std::vector<uint8_t> b = OutBytes(place);
  SPlayerSlotInfo info;
  std::vector<uint8_t> shorter(b.begin(), b.end() - 1);
  std::vector<uint8_t> longer = b;
  longer.push_back(0);
  EXPECT_FALSE(PGReadSlotInfoMessage(5, PrepMessage(kNetMsgSlotInfo, shorter), info));
  EXPECT_FALSE(PGReadSlotInfoMessage(5, PrepMessage(kNetMsgSlotInfo, longer), info));
  // A slot request carries no payload, so a single byte is already too much and the empty one is
  // the valid form.
  EXPECT_FALSE(PGCheckSlotRequestMessage(5, PrepMessage(kNetMsgSlotRequest, {1})));
  EXPECT_TRUE(PGCheckSlotRequestMessage(5, PrepMessage(kNetMsgSlotRequest, {})));

  SPlayerStartEntry entry;
  entry.Setup.Players.emplace_back("Ayla", 9, 2, 1, 0, 1, 1, CRPGData());
  CBaseMemoryStreamOutput start;
  entry.Write(start);
  std::vector<uint8_t> s = OutBytes(start);
  // Three bytes off the end leave the leading three words whole, so the failure falls inside the
  // setup. The three-byte payload below fails earlier, within the first word.
  s.resize(s.size() - 3);
  SPlayerStartEntry back;
  EXPECT_FALSE(PGReadGameStartMessage(5, PrepMessage(kNetMsgGameStart, s), back));
  EXPECT_FALSE(PGReadGameStartMessage(5, PrepMessage(kNetMsgGameStart, {1, 2, 3}), back));
}

TEST(PGPrepareMessages, JoinDataRoundTripsAndForgedCountsAreRefused) {
  SPlayerJoinData data;
  data.Name = u"Guest";
  CBaseMemoryStreamOutput out;
  data.Write(out);
  std::vector<uint8_t> b = OutBytes(out);
  SPlayerJoinData back;
  // The good read fills back with the name Guest; the refused reads further down use the same
  // object.
  ASSERT_TRUE(PGReadJoinData(b.data(), static_cast<uint32_t>(b.size()), back));
  EXPECT_EQ(back.Name, u"Guest");
  EXPECT_EQ(back.OwnerId, 0u);
  EXPECT_TRUE(back.Text.empty());

  // The name's count is the last word before its units.
  std::vector<uint8_t> forged = b;
  // Guest is five units, 10 bytes, at the very end, and its four-byte count stands before them.
  // Another name in this test would need another offset.
  const size_t count = forged.size() - 10 - 4;
  // The four bytes make the count 0x7FFFFFFF, over two thousand million units with only 10 bytes
  // behind it. The reader has to check the count against what is left rather than rely on it.
  forged[count] = 0xFF;
  forged[count + 1] = 0xFF;
  forged[count + 2] = 0xFF;
  forged[count + 3] = 0x7F;
  EXPECT_FALSE(PGReadJoinData(forged.data(), static_cast<uint32_t>(forged.size()), back));
  // The refused read has left the earlier name in place.
  EXPECT_EQ(back.Name, u"Guest");
  const std::vector<uint8_t> noRecord = {9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(PGReadJoinData(noRecord.data(), 6, back));
  // One byte after an otherwise good record is enough for a refusal, as with the place message.
  std::vector<uint8_t> trailing = b;
  trailing.push_back(0);
  EXPECT_FALSE(PGReadJoinData(trailing.data(), static_cast<uint32_t>(trailing.size()), back));
}

TEST(PGPrepareMessages, RemovalReasonIsOneWord) {
  for (uint16_t reason : {kRemovedNoPlace, kRemovedKicked, kRemovedBanned}) {
    CBaseMemoryStreamOutput out;
    WriteRemovalReason(out, reason);
    ASSERT_EQ(out.GetSize(), 2u);
    // The low byte comes first. Comparing it with the whole reason also requires each of the three
    // reasons to fit in one byte.
    EXPECT_EQ(out.GetData()[0], reason);
    CBaseMemoryStreamInput in(out.GetData(), 2, false);
    EXPECT_EQ(ReadRemovalReason(in), reason);
  }
}

TEST(PGMultiplayerTexts, FractionsAndNamesPerProduct) {
  // The offered lists are ordered, and a fraction's position is its index in the drop-down.
  // Product 7 is not one of the known ones and gets the same list as product 1.
  const struct {
    uint8_t product;
    std::vector<uint32_t> offered;
  } cases[] = {{1, {4, 1, 3, 2}}, {2, {4, 1, 3, 2, 8}}, {4, {4, 1, 3, 2, 8, 9}}, {7, {4, 1, 3, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.product));
    EXPECT_EQ(GetFractionTable(c.product).offered, c.offered);
    // A marker value: an index past the end must return false and leave the output alone. For
    // product 2, with five entries, index 5 is refused and index 4 gives fraction 8.
    uint32_t fraction = 99;
    EXPECT_FALSE(GetFractionAt(static_cast<uint32_t>(c.offered.size()), fraction, c.product));
    EXPECT_EQ(fraction, 99u);
    ASSERT_TRUE(GetFractionAt(static_cast<uint32_t>(c.offered.size()) - 1, fraction, c.product));
    EXPECT_EQ(fraction, c.offered.back());
  }
  std::u16string name;
  // Fraction 5 has a name although none of the lists above offers it, so having a name does not
  // mean being selectable.
  EXPECT_TRUE(GetFractionName(5, name, 1));
  EXPECT_EQ(name, GetLocalizedText("PGFractionUndead"));
  // A failed lookup still writes the fallback text, unlike GetFractionAt, which keeps the caller's
  // value.
  EXPECT_FALSE(GetFractionName(6, name, 4));
  EXPECT_EQ(name, u"UNKNOWN FRACTION");
  // The name depends on the product as well: 9 is offered with product 4 and has no name under
  // product 2.
  EXPECT_FALSE(GetFractionName(9, name, 2));

  EXPECT_STREQ(GetBuildKindName(2), "Release");
  EXPECT_STREQ(GetBuildKindName(3), "Final");
  EXPECT_STREQ(GetBuildKindName(4), "Unknown");
  // The code is appended to known and unknown errors alike, so 14 and 99 share a text and still
  // differ on screen.
  EXPECT_EQ(GetMatchmakingErrorText(99), GetLocalizedText("MBMessageUnknownError") + u" (Code: 99)");
  EXPECT_EQ(GetMatchmakingErrorText(14), GetLocalizedText("MBMessageUnknownError") + u" (Code: 14)");
  EXPECT_EQ(GetMatchmakingErrorText(8), GetLocalizedText("MBMessageInvalidPasswort") + u" (Code: 8)");
  EXPECT_EQ(GetNetErrorText(3), GetLocalizedText("NetErrHostBanned"));
  EXPECT_EQ(GetNetErrorText(4), GetLocalizedText("NetErrHostDoubleName"));
  EXPECT_EQ(GetNetErrorText(15), GetLocalizedText("NetErrSessionFull"));
  // Codes without a text of their own, 2 as well as 99, end in the undefined error. No code is
  // appended here.
  EXPECT_EQ(GetNetErrorText(2), GetLocalizedText("NetErrUndefined"));
  EXPECT_EQ(GetNetErrorText(99), GetLocalizedText("NetErrUndefined"));
}

// The joinability test over a game folder with the base game's data, the
// first add-on and one map.
class PGCompatibilityTest : public ::testing::Test {
 protected:
  // Only the first add-on is installed. The second one's data file exists too, so a refusal of
  // product 4 comes from the missing installation and not from a missing file. The checksums are
  // taken from the files on disk, so the files have to be written before remote is filled.
  PGCompatibilityTest() {
    game.WriteTexts({});
    game.Install("addon1");
    game.WriteFile("addon1/data/GameData.cff", "addon one data");
    game.WriteFile("addon2/data/GameData.cff", "addon two data");
    game.WriteMap("base/map/PVP/four.map", "four");
    remote.versionMajor = 2;
    remote.versionMinor = 2;
    remote.buildKind = 3;
    remote.mapPath = ".\\base\\map\\PVP\\four.map";
    remote.mapCrc = ComputeFileCrc(remote.mapPath);
    remote.gameDataCrc = ComputeFileCrc(kPGGameDataBase);
  }
  CPgTestGameFolder game;
  SPGRemoteGame remote;
};

TEST_F(PGCompatibilityTest, StepsRefuseInOrder) {
  EXPECT_EQ(TestRemoteGame(remote).result, 0u);

  // Each block starts again from a copy of the matching description, so a refusal can only come
  // from the field changed in that block.
  SPGRemoteGame r = remote;
  r.versionMinor = 3;
  const SPGCompatibility version = TestRemoteGame(r);
  EXPECT_EQ(version.result, 8u);
  // The minor version is printed with two digits, so 2 and 3 appear as 2.02 and 2.03.
  EXPECT_EQ(version.text, GetLocalizedText("MBMessageBuildMismatch") + u" -> Local: 2.02 - Remote: 2.03");

  r = remote;
  r.buildKind = 2;
  const SPGCompatibility kind = TestRemoteGame(r);
  EXPECT_EQ(kind.result, 2u);
  EXPECT_EQ(kind.text, GetLocalizedText("MBMessageBuildTypeMismatch") + u" -> Local: Final -> Remote: Release");

  r = remote;
  r.product = 4;
  EXPECT_EQ(TestRemoteGame(r).result, 10u);
  // Flipping one bit is sure to give a different checksum. The same wrong value then yields 3 for
  // product 1 and 4 for product 2, as the result tells which data did not match.
  r.gameDataCrc ^= 1;
  r.product = 1;
  EXPECT_EQ(TestRemoteGame(r).result, 3u);
  r.product = 2;
  EXPECT_EQ(TestRemoteGame(r).result, 4u);
  // With the first add-on the expected checksum runs over both data files, base game first. The
  // map still matches, so the game can be joined.
  r.gameDataCrc = ComputeFilesCrc({kPGGameDataBase, kPGGameDataAddon1});
  EXPECT_EQ(TestRemoteGame(r).result, 0u);

  r = remote;
  r.mapCrc ^= 1;
  const SPGCompatibility crc = TestRemoteGame(r);
  EXPECT_EQ(crc.result, 6u);
  EXPECT_EQ(crc.text, GetLocalizedText("MBMessageMapChecksumMismatch") + u": .\\base\\map\\PVP\\four.map");
}

TEST_F(PGCompatibilityTest, SecondAddonWithTheBaseChecksumSkipsTheMapChecks) {
  // Without this the test would stop at result 10, before the checksums are looked at.
  game.Install("addon2");
  SPGRemoteGame r = remote;
  r.product = 4;
  r.mapPath = "base\\map\\PVP\\missing.map";
  EXPECT_EQ(TestRemoteGame(r).result, 0u);  // the base game's checksum alone
  // With the checksum over both files the test goes on to the map, and the same missing map is now
  // refused with 5.
  r.gameDataCrc = ComputeFilesCrc({kPGGameDataBase, kPGGameDataAddon2});
  EXPECT_EQ(TestRemoteGame(r).result, 5u);
  // The add-on's checksum differs from the base game's alone.
  EXPECT_NE(r.gameDataCrc, remote.gameDataCrc);
}

TEST_F(PGCompatibilityTest, MapPathsOutsideTheMapFoldersAreNeverOpened) {
  // The files behind several of the paths below are really created, so those refusals are owed to
  // the path's form or place and not to an absent file.
  game.WriteFile("base/map/PVP/notamap.txt", "x");
  game.WriteFile("base/data/x.map", "x");
  std::filesystem::create_directories(game.UserFolder() + "base/map/PVP");
  // This map exists in the user folder alone, under an otherwise acceptable relative path, and
  // still counts as not found.
  game.WriteFile(game.UserFolder() + "base/map/PVP/user.map", "x");
  // Covers a device file, climbing out with dots from the start and from inside a map folder, a
  // drive letter, a folder that holds no maps, a wrong extension, a leading separator, a folder
  // without a file name and the empty path.
  for (const char* path : {"/dev/zero", "..\\..\\x.map", "C:\\x.map", "base\\map\\PVP\\user.map",
                           "base\\map\\PVP\\..\\..\\data\\x.map", "base\\data\\x.map", "base\\map\\PVP\\notamap.txt",
                           "\\base\\map\\PVP\\four.map", "base\\map\\PVP\\", ""}) {
    SCOPED_TRACE(path);
    SPGRemoteGame r = remote;
    r.mapPath = path;
    const SPGCompatibility verdict = TestRemoteGame(r);
    // A refused path gives the same result and text as a map that is missing, with the path
    // repeated as it was received.
    EXPECT_EQ(verdict.result, 5u);
    EXPECT_EQ(verdict.text, GetLocalizedText("MBMessageMapNotFound") + u": " + AnsiToWide(path));
  }
  // Case and the direction of the slashes don't matter, and a leading dot folder is accepted.
  EXPECT_TRUE(PGIsValidRemoteMapPath("base/MAP/pvp/FOUR.MAP"));
  EXPECT_TRUE(PGIsValidRemoteMapPath(".\\base\\map\\PVP\\four.map"));
}

// ---- The room base ------------------------------------------------------------

namespace {

// Has to name the same file that PGRoomBaseTest writes with forward slashes.
constexpr const char* kRoomLayout = "base\\ui\\dialogs\\pg_test_room.xml";

// A room with the smallest set of overrides. It records places instead of sending them, and a
// preset fraction of 4 makes a place editable, so AddSlot(4) gives a free place and AddSlot(2) a
// fixed one.
class CTestRoom final : public CPGMultiplayerBase {
 public:
  CTestRoom(CUIWidget* desktop, CPGMain* main, bool coop, uint8_t product)
      : CPGMultiplayerBase(desktop, CPGLayoutFile(kRoomLayout, false), main, kPGMenuMain),
        m_coop(coop),
        m_product(product) {}
  int32_t GetMenuId() const override { return kPGMenuLANPvPPrepareHost; }
  uint8_t GetProduct() const override { return m_product; }
  // Stores a copy of the info, so later changes to the place do not alter what was recorded.
  void SendSlot(SPlayerSlot& slot) override { sent.push_back(slot.Info); }
  bool CanEditSlot(const SPlayerSlot& slot) const override { return slot.Preset.Fraction == 4; }
  float GetFractionColumnWidth() const override { return m_coop ? 177.0f : 133.0f; }
  float GetColorColumnWidth() const override { return GetFractionColumnWidth(); }
  int32_t GetColorColumn() const override { return m_coop ? 1 : 2; }
  bool IsCoop() const override { return m_coop; }

  // The reference points into m_slots and can be invalidated by the next AddSlot. A test that
  // needs several places adds them all first and then takes them from GetSlots.
  SPlayerSlot& AddSlot(uint32_t presetFraction) {
    SPlayerSlot& slot = m_slots.emplace_back();
    slot.Info.SlotIndex = static_cast<uint32_t>(m_slots.size() - 1);
    slot.Preset.Fraction = presetFraction;
    slot.Info.Fraction = presetFraction;
    slot.NameCell = new CUILabel("", u"name", {0, 0, 100, 20}, nullptr);
    // The row id ties the place to its row; the cell checks look the row up by it.
    slot.RowId = GetPlayerList()->AddRow(slot.NameCell);
    return slot;
  }

  std::vector<SPlayerSlotInfo> sent;

 private:
  bool m_coop;
  uint8_t m_product;
};

class PGRoomBaseTest : public PgShellTest {
 protected:
  PGRoomBaseTest() {
    // The layout has to be on disk before a room is constructed from it. The list carries the name
    // constant of the room base, so both follow a change of that name.
    game.WriteFile("base/ui/dialogs/pg_test_room.xml",
                   UiDialogDocument(CUiDialogElement("UIScreenLayer")
                                        .Attr("name", "pg_test_room")
                                        .Attr("width", 1024.0)
                                        .Attr("height", 768.0)
                                        .Child(CUiDialogElement("Children").Child(
                                            CUiDialogElement("UIListView")
                                                .Attr("name", CPGMultiplayerBase::kPlayerListName)
                                                .Attr("width", 600.0)
                                                .Attr("height", 300.0)))));
    Start();
    Frames(2);
  }
  // The room becomes a child of the desktop, and the tests do not delete the pointer they get.
  CTestRoom* Room(bool coop, uint8_t product) {
    auto* room = new CTestRoom(&Desktop(), shell.get(), coop, product);
    Desktop().AddChild(room);
    return room;
  }
};

}  // namespace

TEST_F(PGRoomBaseTest, CellsAreDropDownsOnlyForAFreeChoice) {
  CTestRoom* room = Room(false, kProductAddon2);
  room->AddSlot(4);
  room->AddSlot(2);
  SPlayerSlot& free = room->GetSlots()[0];
  SPlayerSlot& fixed = room->GetSlots()[1];
  // Set before the cells are built, because the drop-down takes its first selection from the
  // place: 9 is the sixth entry of the second add-on's list, index 5.
  free.Info.Fraction = 9;
  for (SPlayerSlot* s : {&free, &fixed}) {
    room->BuildFractionCell(*s);
    room->BuildColorCell(*s);
  }
  auto* drop = dynamic_cast<CUIDropDown*>(free.FractionCell);
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->GetItemCount(), 6);
  EXPECT_EQ(drop->GetSelectedIndex(), 5);
  // The fixed place shows the text of its fraction, 2, in a plain label.
  auto* label = dynamic_cast<CUILabel*>(fixed.FractionCell);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), GetLocalizedText("PGFractionClan"));
  EXPECT_EQ(room->GetPlayerList()->GetCell(fixed.RowId, 0), fixed.FractionCell);
  EXPECT_EQ(nullptr, dynamic_cast<CUIDropDown*>(fixed.ColorCell));
  // The fraction sits in column 0 and the colour in the column the room names, 2 for a versus
  // room.
  EXPECT_EQ(room->GetPlayerList()->GetCell(free.RowId, 2), free.ColorCell);

  // A rebuild replaces the cell in its place; the initial selection sent nothing.
  CUIWidget* before = free.FractionCell;
  room->BuildFractionCell(free);
  EXPECT_NE(free.FractionCell, before);
  EXPECT_EQ(room->GetPlayerList()->GetCell(free.RowId, 0), free.FractionCell);
  EXPECT_TRUE(room->sent.empty());

  // A choice sets the place and passes it on.
  drop = dynamic_cast<CUIDropDown*>(free.FractionCell);
  // The drop-down was fetched anew after the rebuild, as the earlier pointer belongs to the
  // replaced cell. Index 1 of the list 4, 1, 3, 2, 8, 9 is fraction 1.
  drop->SetSelectedIndex(1);
  EXPECT_EQ(free.Info.Fraction, 1u);
  auto* colors = dynamic_cast<CUIDropDown*>(free.ColorCell);
  colors->SetSelectedIndex(6);
  EXPECT_EQ(free.Info.Color, 6);
  // A delegate without a selected entry changes nothing.
  room->OnColorChanged(nullptr, nullptr);
  // One entry for the fraction and one for the colour; the call with null arguments added none.
  ASSERT_EQ(room->sent.size(), 2u);
  EXPECT_EQ(room->sent[1].Color, 6);
  EXPECT_EQ(colors->GetBackgroundColor(), *GetPlayerColor(6));
}

TEST_F(PGRoomBaseTest, ColourDropDownsOfCoopAndVersusRooms) {
  CUIDropDown* coop = BuildColorDropDown(177, 20, {}, 0, true);
  CUIDropDown* pvp = BuildColorDropDown(133, 20, {1, 2, 5}, 2, false);
  EXPECT_EQ(coop->GetItemCount(), 3);
  // Three entries of 20 each, the height passed in.
  EXPECT_FLOAT_EQ(coop->GetDropDownHeight(), 60.0f);
  EXPECT_EQ(pvp->GetItemCount(), 6);  // 1 and 5 are taken, 2 is the place's own
  // The own colour, 0, is not among the coop entries, so nothing is selected.
  EXPECT_EQ(coop->GetSelectedIndex(), -1);
  // These drop-downs were not added to any parent, so the test has to free them itself.
  for (CUIDropDown* d : {coop, pvp}) delete d;

  CUIDropDown* fraction = BuildFractionDropDown(133, 20, 5, kProductBase);
  // Fraction 5 is not offered by the base game, and the selection falls back to the first entry,
  // where the colour list above stays without one.
  EXPECT_EQ(fraction->GetSelectedIndex(), 0);
  EXPECT_EQ(fraction->GetItemCount(), 4);
  delete fraction;
}

TEST_F(PGRoomBaseTest, RandomFractionDrawsThePlayableOnes) {
  CTestRoom* room = Room(false, kProductBase);
  const struct {
    uint8_t product;
    std::set<uint32_t> expected;
  } cases[] = {{1, {2, 1, 3}}, {2, {2, 1, 3, 8}}, {4, {2, 1, 3, 8, 9}}, {3, {2, 1, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.product));
    std::set<uint32_t> drawn;
    const uint32_t state = room->GetRandom().GetState();
    // With even odds among five fractions, the chance that 400 draws miss one is about 1 in 10^38,
    // so comparing whole sets is stable.
    for (int i = 0; i < 400; ++i) drawn.insert(room->PickRandomFraction(c.product));
    EXPECT_EQ(drawn, c.expected);
    // One draw of the room's generator per pick.
    CFastRandom replay(state);
    for (int i = 0; i < 400; ++i) replay.NextRaw();
    EXPECT_EQ(room->GetRandom().GetState(), replay.GetState());
  }
}

TEST_F(PGRoomBaseTest, LeaversReachTheGameOnlyWhileItRuns) {
  CTestRoom* room = Room(false, kProductBase);
  // Collects the message boxes on the desktop anew at each call, so it can be used before and
  // after an event.
  const auto boxes = [&] {
    std::vector<std::u16string> shown;
    for (CUIWidget* child : Desktop().GetChildren()) {
      if (auto* box = dynamic_cast<CUIMessageBoxDialog*>(child)) shown.push_back(box->GetMessage());
    }
    return shown;
  };
  SPlayerSlot& slot = room->AddSlot(4);
  slot.Info.PlayerId = 12;
  slot.Info.SetName(u"Guest");
  // The player has a place, but without a game widget no notice appears.
  room->OnPlayerLeft(12);
  EXPECT_TRUE(boxes().empty());
  room->CreateGameWidget();
  ASSERT_NE(room->GetGameWidget(), nullptr);
  // No place holds player 13, so this call must not add a box; the comparison below expects
  // exactly one.
  room->OnPlayerLeft(13);
  room->OnPlayerLeft(12);
  EXPECT_EQ(boxes(), std::vector<std::u16string>{u"Guest has left the session!"});
  room->ReleaseGameWidget(false);
  EXPECT_EQ(room->GetGameWidget(), nullptr);
  room->ReleaseGameWidget(true);  // nothing to release
}

TEST_F(PGRoomBaseTest, ListColumnsAndPlacesFromTheTeamSetup) {
  CTestRoom* room = Room(true, kProductAddon1);
  room->BuildPlayerList({"pg_lan_coop_prepare_client", false, "main_listview_column_big2_up.tga",
                         "main_listview_column_middle3_up.tga", false});
  CUIListView* list = room->GetPlayerList();
  ASSERT_EQ(list->GetColumnCount(), 4);
  EXPECT_FLOAT_EQ(list->GetColumnWidth(0), 308.0f);
  for (int c = 1; c < 4; ++c) EXPECT_FLOAT_EQ(list->GetColumnWidth(c), 177.0f);
  // The header's name is the prefix given to BuildPlayerList followed by a fixed ending, so
  // lookups depend on that prefix.
  auto* header = dynamic_cast<CUIButton*>(room->FindChild("pg_lan_coop_prepare_client_player_listview_status_column_btn"));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->GetText(), GetLocalizedText("PGLANPvPPrepareHostStatusCol"));
  EXPECT_FLOAT_EQ(header->GetRect().bottom, 37.0f);

  CLogTeamSetup setup("setup");
  const uint8_t first = setup.AddTeam("North", 1);
  setup.AddTeam("Empty", 1);
  const uint8_t second = setup.AddTeam("South", 1);
  // One place of type 1 and one of type 3 in the first team; the second value of a team slot is
  // the fraction, the third its type.
  for (uint32_t type : {1u, 3u}) setup.TeamGet(first).Slots.push_back(SLogTeamSlot{"p", 4, type, 2, "kit"});
  setup.TeamGet(second).Slots.push_back(SLogTeamSlot{"c", 1, 2, 5, "kit"});
  // CreateSlots appends to the places already there, so the checks count from this offset.
  const size_t before = room->GetSlots().size();
  std::vector<SPGTeamName> names;
  room->CreateSlots(setup, true, names);
  const std::vector<SPlayerSlot>& slots = room->GetSlots();
  ASSERT_EQ(slots.size(), before + 3);
  // The team without places yields neither a place nor a name, which is why South is the second
  // name.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].Name, u"South");
  EXPECT_EQ(names[1].Number, second);
  // Indices run on across the teams and start at 0 with each call, whatever the room held before.
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(slots[before + i].Info.SlotIndex, i);
  EXPECT_EQ(slots[before + 0].Info.State, kSlotOpen);
  EXPECT_EQ(slots[before + 1].Info.State, kSlotClosed);  // type 3 stays closed in a coop host room
  const SPlayerSlot& computer = slots[before + 2];
  EXPECT_EQ(computer.Info.Team, second);
  // A place of type 2 is ready from the start and closed to players, so nobody has to confirm it.
  EXPECT_EQ(computer.Info.Ready, 1u);
  EXPECT_EQ(computer.Info.State, kSlotClosed);
  EXPECT_EQ(computer.Preset.Fraction, 1u);
  EXPECT_EQ(list->GetCell(computer.RowId, 0), computer.FractionCell);

  std::vector<SPGTeamName> more;
  // The second call adds three more places, which can move the vector's elements, so computer must
  // not be used after it. Entry before + 4 is the new type 3 place, open now that the flag is
  // false.
  room->CreateSlots(setup, false, more);
  EXPECT_EQ(room->GetSlots()[before + 4].Info.State, kSlotOpen);
}

TEST_F(PGRoomBaseTest, CoopAvatarFilesAndNamesThatCannotBeFiles) {
  CRPGData party;
  party.GetAvatar().SetName(u"Ayla");
  // With 0 as the last argument two files are written, one under the plain name and one with the
  // level added, for example Ayla.sav and Ayla~1.sav at level 1.
  CPGMultiplayerBase::SaveCoopAvatar(party, kProductAddon1, 0);
  const std::string folder = GetSaveFolder() + GetCoopSaveFolder(kProductAddon1) + "/";
  const std::string level = std::to_string(party.GetAvatar().GetLevel());
  for (const std::string& file : {folder + "Ayla.sav", folder + "Ayla~" + level + ".sav"}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(LogReadSaveGameParty(file)->GetAvatar().GetName(), u"Ayla");
  }
  // The copy has to go first, or the check after the next save would find the old one.
  std::filesystem::remove(folder + "Ayla~" + level + ".sav");
  // The avatar's level is below the last argument, so the copy with the level is not written.
  CPGMultiplayerBase::SaveCoopAvatar(party, kProductAddon1, party.GetAvatar().GetLevel() + 1);
  EXPECT_FALSE(std::filesystem::exists(folder + "Ayla~" + level + ".sav"));

  for (const std::u16string& bad : {std::u16string(u"..\\x"), std::u16string(u"a/b"), std::u16string(u""),
                                    std::u16string(u"c:x"), std::u16string(u"tab\t"), std::u16string(51, u'a')}) {
    EXPECT_FALSE(CPGMultiplayerBase::IsValidAvatarFileName(bad));
    party.GetAvatar().SetName(bad);
    // The number of files before and after shows that a refused name adds nothing to the folder. A
    // directory iterator can be walked once only, so each count takes a new one.
    const auto files = std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    CPGMultiplayerBase::SaveCoopAvatar(party, kProductAddon1, 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), files);
  }
  // 50 units is the longest name accepted, the same limit as the name field of a place; 51 was
  // refused above.
  EXPECT_TRUE(CPGMultiplayerBase::IsValidAvatarFileName(std::u16string(50, u'a')));
}
