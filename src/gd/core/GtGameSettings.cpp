/*
 * Loads and stores the record of game-wide settings as one chunk of a savegame. The loading
 * constructor looks for the chunk and hands its body to LoadChunkBody, which fills a copy and
 * takes it over at the end. Save writes the same fields in the same order. The load flag stays out
 * of the chunk and is reached through static functions instead.
 */
#include "gd/core/GtGameSettings.h"

#include <stdexcept>
#include <string>

#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/core/GdGameValues.h"
#include "gd/core/GdServices.h"

namespace {
constexpr uint32_t kGameSettingsModeSavegame = 2;
}  // namespace

CGtGameSettings::CGtGameSettings() : CGtGameSettings(kNewGameSeed) {}

CGtGameSettings::CGtGameSettings(CCnkFileInput& file, uint32_t mode) : CGtGameSettings(kLoadedSeed) {
  if (mode != kGameSettingsModeSavegame) return;
  // Tries the newest layout first, down to 1, and stops at the first version found. Without a
  // chunk the defaults stay.
  for (uint16_t version = kChunkVersion; version >= 1; --version) {
    if (!file.FindChunk(kGdChunkRandom, 0, version)) continue;
    CBaseMemoryStreamInput* in = file.GetChunk(kGdChunkRandom, 0, version);
    LoadChunkBody(*in, version);
    break;
  }
  file.CloseChunk();
}

void CGtGameSettings::LoadChunkBody(CBaseStreamInput& in, uint16_t version) {
  if (version < 1 || version > kChunkVersion) {
    throw std::runtime_error("CGtGameSettings::CGtGameSettings: unhandled version (Version: " +
                             std::to_string(version) + ")");
  }
  // Read into a copy so that a short chunk leaves this record as it was.
  CGtGameSettings read(*this);
  read.m_random.LoadState(in);
  // Version 1 has no difficulty byte; the record keeps its value, normal after construction.
  if (version >= 2) read.m_difficulty = StreamRead<uint8_t>(in);
  read.m_gameMode = StreamRead<uint8_t>(in);
  read.m_platformTravelEnabled = StreamRead<uint32_t>(in);
  if (version >= 3) {
    read.m_shadowRenderByScript = StreamRead<uint8_t>(in);
    read.m_reserved = StreamRead<uint32_t>(in);
    read.m_dragonCall = StreamRead<uint8_t>(in);
  } else {
    read.m_shadowRenderByScript = 1;
    read.m_dragonCall = 0;
  }
  read.m_humanPlayerCount = StreamRead<uint8_t>(in);
  *this = read;
}

void CGtGameSettings::Save(CCnkFileOutput& file, uint32_t mode) const {
  if (mode != kGameSettingsModeSavegame) return;
  CBaseMemoryStreamOutput* out = file.BeginChunk(kGdChunkRandom, 0, kChunkVersion, 262144);
  if (!out || !file.IsOk()) return;
  // Order and widths must match what LoadChunkBody reads for version 4: 6 bytes of random state,
  // then 1 + 1 + 4 + 1 + 4 + 1 + 1 = 13 of settings.
  m_random.SaveState(*out);
  StreamWrite<uint8_t>(*out, static_cast<uint8_t>(m_difficulty));
  StreamWrite<uint8_t>(*out, static_cast<uint8_t>(m_gameMode));
  StreamWrite<uint32_t>(*out, m_platformTravelEnabled);
  StreamWrite<uint8_t>(*out, static_cast<uint8_t>(m_shadowRenderByScript));
  StreamWrite<uint32_t>(*out, m_reserved);
  StreamWrite<uint8_t>(*out, static_cast<uint8_t>(m_dragonCall));
  StreamWrite<uint8_t>(*out, m_humanPlayerCount);
  file.EndChunk();
}

void CGtGameSettings::SetLoadUnblocked(CGtGameSettings* settings) {
  if (settings) settings->m_loadUnblocked = 1;
}

void CGtGameSettings::ClearLoadUnblocked(CGtGameSettings* settings) {
  if (settings) settings->m_loadUnblocked = 0;
}

uint32_t CGtGameSettings::IsGameLoadUnblocked() {
  const CGtGameSettings* current = GetGdGameSettings();
  return current ? current->m_loadUnblocked : 1;
}

void GdResetCombatTurnOffAll() {
  if (SGdGameValues* values = GetGdGameValues()) values->combatTurnOffAll = 0;
}
