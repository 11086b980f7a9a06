/*
 * Adds to the player base the state and the events of a player at the keyboard. Each override
 * calls its base version, so in a savegame this class's block follows the base's block and is read
 * back in that order. The Notify methods change nothing in the player; they only pass the event on
 * to the player listeners.
 */
#include "gd/entity/GdPlayer.h"

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdListenerLoadSave.h"

namespace {
constexpr const char* kSaveSite = "CGdPlayer::Save";
constexpr const char* kLoadSite = "CGdPlayer::Constructor";
}  // namespace

CGdPlayer::CGdPlayer(uint32_t category, uint32_t globalPlayer, uint32_t type, uint32_t fraction, uint8_t team,
                     uint8_t color, const IGdRPGRecord& source)
    : CGdPlayerBase(category, globalPlayer, type, fraction, team, color, source) {
  SetInitialWorkersStarted(1);
}

CGdPlayer::CGdPlayer(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdPlayerBase(kGdCategoryPlayer, in, mode, load) {
  if (mode != kGdModeSavegame) {
    // As a new human player.
    SetInitialWorkersStarted(1);
    return;
  }
  // The base constructor has consumed its own block, so the stream now stands at this class's
  // version byte.
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kSaveVersion) {
    // The block of another version would be misread, and everything after it.
    GdThrowRecordVersion("CGdPlayer::CGdPlayer", mode, version, kSaveVersion, ")");
  }
  m_wasdDesync = StreamRead<uint32_t>(in);
  if (load) load->ReadSourcePointer(&m_playerListeners, kLoadSite);
}

CGdPlayer::~CGdPlayer() {
  // Has to happen in this destructor: when it ends, m_playerListeners is destroyed and the object
  // is no longer a CGdPlayer.
  Notify([this](CGdPlayerListener& l) { l.OnPlayerDestroyed(this); });
}

void CGdPlayer::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdPlayerBase::Save(out, mode, save);
  // A map record ends with the base's part, and the loading constructor stops at the same point.
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kSaveVersion);
  StreamWrite<uint32_t>(out, m_wasdDesync);
  if (save) {
    save->SaveSourceInfo(&m_playerListeners, kSaveSite);
    for (const auto& e : m_playerListeners.GetEntries()) save->SaveLinkInfo(&m_playerListeners, e.listener, kSaveSite);
  }
}

void CGdPlayer::ComputeChecksum(CBaseStreamOutput& out) {
  CGdPlayerBase::ComputeChecksum(out);
  StreamWrite<uint32_t>(out, m_wasdDesync);
}

void CGdPlayer::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  // The base dump below prints the same value again, because it too calls the virtual
  // ComputeChecksum.
  ComputeChecksum(crc);
  out.Write("# CGdPlayer #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  CGdPlayerBase::DumpDesync(out);
  GdDumpLine(out, "WASDDesync", m_wasdDesync);
  out.Write("# \\CGdPlayer #\n");
}

void CGdPlayer::AddListener(CGdPlayerListener* listener, const char* tag) {
  // A CGdPlayerListener is no CGdPlayerBaseListener, so it enters the entity's list and this one
  // but not the player base's. RemoveListener has to leave the same two.
  CGdEntity::AddListener(listener, tag);
  m_playerListeners.Add(listener, tag);
}

void CGdPlayer::RemoveListener(CGdPlayerListener* listener) {
  CGdEntity::RemoveListener(listener);
  m_playerListeners.Remove(listener);
}

void CGdPlayer::NotifyDialogAnswer(const std::string& answer, uint32_t value) {
  Notify([&](CGdPlayerListener& l) { l.OnDialogAnswer(this, answer, value); });
}
void CGdPlayer::NotifyDialogStarted(const std::string& tag1, const std::string& tag2) {
  Notify([&](CGdPlayerListener& l) { l.OnDialogStarted(this, tag1, tag2); });
}
void CGdPlayer::NotifyDialogStopped(const std::string& tag1, const std::string& tag2) {
  Notify([&](CGdPlayerListener& l) { l.OnDialogStopped(this, tag1, tag2); });
}
void CGdPlayer::NotifyLootOpened(uint32_t container) {
  Notify([&](CGdPlayerListener& l) { l.OnLootOpened(this, container); });
}
void CGdPlayer::NotifyLootTakeResult(uint32_t container, uint32_t result) {
  Notify([&](CGdPlayerListener& l) { l.OnLootTakeResult(this, container, result); });
}
void CGdPlayer::NotifyLootChanged(uint32_t container) {
  Notify([&](CGdPlayerListener& l) { l.OnLootChanged(this, container); });
}
void CGdPlayer::NotifyTravelStoneActivated(CGdEntity* stone) {
  Notify([&](CGdPlayerListener& l) { l.OnTravelStoneActivated(this, stone); });
}
