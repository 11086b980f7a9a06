/*
 * Stores and restores the start settings of a game. SGameSetup handles the fixed fields and the
 * teams, then lets each SGameSetupPlayer write or read its own entry. Save and the matching reader
 * must keep the same order and widths, since the data holds no tags to detect a shift.
 */
#include "log/LogGameSetup.h"

#include "base/BaseStream.h"

SGameSetupPlayer::SGameSetupPlayer(const std::string& name, uint32_t globalPlayer, uint8_t color, uint8_t team,
                                   uint8_t teamPosition, uint32_t fraction, uint32_t type, const CRPGData& rpgData)
    : Name(name),
      GlobalPlayer(globalPlayer),
      Color(color),
      Team(team),
      TeamPosition(teamPosition),
      Fraction(fraction),
      Type(type),
      RPGData(rpgData) {}

// RPGData is built in the initialiser list, before the body reads anything, so its bytes must come
// first, as Save writes them.
SGameSetupPlayer::SGameSetupPlayer(CBaseStreamInput& in) : RPGData(in) {
  StreamReadString(in, Name);
  GlobalPlayer = StreamRead<uint32_t>(in);
  Color = StreamRead<uint8_t>(in);
  Team = StreamRead<uint8_t>(in);
  TeamPosition = StreamRead<uint8_t>(in);
  Fraction = StreamRead<uint8_t>(in);
  Type = StreamRead<uint8_t>(in);
  StreamReadString(in, StartLocation);
}

void SGameSetupPlayer::Save(CBaseStreamOutput& out) const {
  RPGData.Save(out);
  StreamWriteString(out, Name);
  StreamWrite<uint32_t>(out, GlobalPlayer);
  StreamWrite<uint8_t>(out, Color);
  StreamWrite<uint8_t>(out, Team);
  StreamWrite<uint8_t>(out, TeamPosition);
  // Only the low byte survives: a value of 300 would come back as 44.
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(Fraction));
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(Type));
  StreamWriteString(out, StartLocation);
}

SGameSetup::SGameSetup(CBaseStreamInput& in) { Load(in); }

void SGameSetup::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint16_t>(out, Seed);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(Difficulty));
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(GameMode));
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(Tutorial));
  StreamWrite<uint8_t>(out, SetupFlag);
  StreamWrite<uint8_t>(out, TeamSetupIndex);
  StreamWrite<uint32_t>(out, LocalPlayer);
  TeamManager.Save(out);
  // Nothing may be written behind the players, because Load would take it for another entry.
  for (const SGameSetupPlayer& p : Players) p.Save(out);
}

void SGameSetup::Load(CBaseStreamInput& in) {
  Seed = StreamRead<uint16_t>(in);
  Difficulty = StreamRead<uint8_t>(in);
  GameMode = StreamRead<uint8_t>(in);
  Tutorial = StreamRead<uint8_t>(in);
  SetupFlag = StreamRead<uint8_t>(in);
  TeamSetupIndex = StreamRead<uint8_t>(in);
  LocalPlayer = StreamRead<uint32_t>(in);
  TeamManager.Load(in);
  // Entries collect in a local list, so a read error leaves the old Players in place. The fields
  // and teams read above have already changed by then.
  std::vector<SGameSetupPlayer> players;
  while (!in.IsEof()) players.emplace_back(in);
  Players = std::move(players);
}
