#pragma once
// Who can play on a map: team setups, each a named set of teams with their
// player slots and the relations between the teams (chunk 9000 of maps and
// savegames), and the map's description for the menus (chunk 9010).

#include <cstdint>
#include <string>
#include <vector>

#include "gd/entity/GdTeamManager.h"

class CBaseStreamInput;
class CBaseStreamOutput;
class CCnkFileInput;
class CCnkFileOutput;

inline constexpr uint16_t kLogChunkTeamSetup = 9000;
inline constexpr uint16_t kLogChunkMapDescription = 9010;
inline constexpr uint16_t kLogChunkLoadSaveLogic = 9009;

struct SLogTeamSlot {
  std::string Name;
  uint32_t Fraction = 0;  // 0 none, 4 free choice, else fixed
  uint32_t Type = 0;      // 1 human, 2 computer, 3 open, 4 removed
  uint8_t Color = 1;
  std::string Kit;
  bool operator==(const SLogTeamSlot&) const = default;
};

struct SLogTeam {
  std::string Name;
  uint8_t Number = 0;
  uint8_t Kind = 1;
  std::vector<SLogTeamSlot> Slots;
  bool operator==(const SLogTeam&) const = default;
};

class CLogTeamSetup {
 public:
  static constexpr uint8_t kVersion = 3;
  static constexpr uint8_t kKindNeutral = 41;
  static constexpr uint8_t kKindAnimal = 42;
  static constexpr uint8_t kKindCreep = 43;

  // Both add the three standard teams, mutually neutral.
  CLogTeamSetup() : CLogTeamSetup(std::string()) {}
  explicit CLogTeamSetup(const std::string& name);
  // One stored record of version 1 to 3; another version throws
  // std::runtime_error, a short stream its read error.
  explicit CLogTeamSetup(CBaseStreamInput& in);

  void Save(CBaseStreamOutput& out) const;

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  const std::vector<SLogTeam>& GetTeams() const { return m_teams; }
  std::vector<SLogTeam>& GetTeams() { return m_teams; }
  uint32_t GetTeamCount() const { return static_cast<uint32_t>(m_teams.size()); }
  const SLogTeam& GetTeamByIndex(uint32_t index) const { return m_teams.at(index); }
  // An unknown team throws std::runtime_error "CLogTeamSetup::TeamGet:
  // illegal team (Team: ...)".
  const SLogTeam& TeamGet(const std::string& name) const;
  const SLogTeam& TeamGet(uint8_t number) const;
  SLogTeam& TeamGet(uint8_t number);
  bool HasTeam(uint8_t number) const;
  // The new team's number, or 0 when no number is free (nothing added).
  uint8_t AddTeam(const std::string& name, uint8_t kind);
  // The standard teams stay.
  void RemoveTeam(const std::string& name);
  // The first team whose name matches ignoring case takes this spelling.
  void SetTeamName(const std::string& name);
  const CGdTeamManager& GetTeamManager() const { return m_teamManager; }
  CGdTeamManager& GetTeamManager() { return m_teamManager; }

  // The lowest free number as the team setups count it (see the .cpp).
  static uint8_t FreeTeamNumber(std::vector<uint8_t> numbers);

 private:
  std::string m_name;
  std::vector<SLogTeam> m_teams;
  CGdTeamManager m_teamManager;
};

class CLogTeamSetupList {
 public:
  CLogTeamSetupList() = default;
  // Chunk 9000 of the container; without it the list is empty.
  static CLogTeamSetupList Load(CCnkFileInput& container);
  // The list of a stored chunk body.
  void Read(CBaseStreamInput& in);
  void Save(CCnkFileOutput& container) const;
  void Write(CBaseStreamOutput& out) const;

  uint32_t GetCount() const { return static_cast<uint32_t>(m_setups.size()); }
  // Unknown indexes throw std::runtime_error.
  const CLogTeamSetup& GetTeam(uint8_t index) const;
  CLogTeamSetup& GetTeam(uint8_t index);
  void Add(const CLogTeamSetup& setup) { m_setups.push_back(setup); }
  // Unknown setups, teams or slots throw std::runtime_error with the texts
  // "CLogTeamSetupList::GetPlayer: illegal team (Team: ...)" and
  // "CLogTeamSetupList::GetPlayer: illegal Player (Player: ...)".
  const SLogTeamSlot& GetPlayer(uint8_t setup, uint8_t team, uint8_t position) const;
  // Null when no setup has the name.
  const CLogTeamSetup* FindTeamSetup(const std::string& name) const;
  void RemoveTeamSetup(const std::string& name);

 private:
  std::vector<CLogTeamSetup> m_setups;
};

// The team setup list of the map file at `path` (chunk 9000). A map that
// cannot be read (missing, no chunk container, no or a damaged list) throws
// the chunk reader's error (CCnkException) or the list's, and leaves `list`
// as it was: the menus leave such maps out, a client room refuses them.
void LoadMapTeamSetupList(const std::string& path, CLogTeamSetupList& list);

// The preview of a map: an image file (TGA) with its size. Kept as bytes
// until the display core can hold it as a texture.
struct SLogMapPreview {
  uint32_t Width = 0;
  uint32_t Height = 0;
  std::vector<uint8_t> Image;  // empty: a blank image of the size
};

class CLogMapDescription {
 public:
  // The defaults with a blank preview as large as the running game's world.
  CLogMapDescription();
  // Chunk 9010 of the container, or the defaults without it.
  explicit CLogMapDescription(CCnkFileInput& container);
  void Read(CBaseStreamInput& in);
  void Save(CCnkFileOutput& container) const;
  void Write(CBaseStreamOutput& out) const;

  uint8_t GetKind() const { return m_kind; }
  uint32_t GetUserMap() const { return m_userMap; }
  const std::string& GetLabel() const { return m_label; }
  const std::string& GetTitle() const { return m_title; }
  const std::string& GetDescription() const { return m_description; }
  uint32_t GetMinLevel() const { return m_minLevel; }
  uint32_t GetMaxLevel() const { return m_maxLevel; }
  const SLogMapPreview& GetPreview() const { return m_preview; }
  void SetKind(uint8_t v) { m_kind = v; }
  void SetUserMap(uint32_t v) { m_userMap = v; }
  void SetLabel(const std::string& v) { m_label = v; }
  void SetTitle(const std::string& v) { m_title = v; }
  void SetDescription(const std::string& v) { m_description = v; }
  void SetMinLevel(uint32_t v) { m_minLevel = v; }
  void SetMaxLevel(uint32_t v) { m_maxLevel = v; }
  void SetPreview(const SLogMapPreview& v) { m_preview = v; }

 private:
  uint8_t m_kind = 1;
  uint32_t m_userMap = 0;
  std::string m_label;
  std::string m_title;
  std::string m_description;
  uint32_t m_minLevel = 0;
  uint32_t m_maxLevel = 30;
  SLogMapPreview m_preview;
};

// An uncompressed 32-bit TGA of the size, all zero.
std::vector<uint8_t> LogBlankTga(uint32_t width, uint32_t height);
