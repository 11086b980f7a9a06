/*
 * Keeps team setups and the map description, and moves both between memory and chunks of a
 * container file. A setup holds its teams twice, as a list with player slots and in a team manager
 * with the relations, and the team number ties the two together. Adding, removing or renaming a
 * team must therefore change both sides. CLogTeamSetupList reads and writes all setups as one
 * chunk, while CLogMapDescription has a chunk of its own with texts, level range and preview
 * image. The readers take fields in exactly the order the writers put them, so that order is the
 * file format.
 */
#include "log/LogTeamSetup.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/CnkFileInput.h"
#include "base/CnkFileOutput.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/world/GdWorld.h"

namespace {
constexpr uint16_t kChunkTypeTeamSetup = 3;
constexpr uint16_t kChunkTypeDescription = 1;
constexpr uint32_t kChunkBuffer = 262144;

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Compares with exact case. These are the teams the naming constructor creates and RemoveTeam
// refuses to remove.
bool IsStandardTeam(const std::string& name) {
  return name == kGdTeamNeutral || name == kGdTeamAnimal || name == kGdTeamCreep;
}
}  // namespace

// The list starts empty, so the three calls receive the numbers 1, 2 and 3 in this order. The
// stream constructor relies on that when it derives a kind from the number, so the order must not
// change.
CLogTeamSetup::CLogTeamSetup(const std::string& name) : m_name(name) {
  const uint8_t neutral = AddTeam(kGdTeamNeutral, kKindNeutral);
  const uint8_t animal = AddTeam(kGdTeamAnimal, kKindAnimal);
  const uint8_t creep = AddTeam(kGdTeamCreep, kKindCreep);
  for (uint8_t a : {neutral, animal, creep}) {
    for (uint8_t b : {neutral, animal, creep}) {
      // Every ordered pair is set, six in all, so both directions of each relation are covered.
      if (a != b) m_teamManager.SetRelation(a, b, kGdRelationNeutral);
    }
  }
}

// Reads every version from 1 to kVersion. Versions below 3 store neither a team's kind nor a
// slot's colour, and both then become 1. The object is built completely or the constructor throws.
CLogTeamSetup::CLogTeamSetup(CBaseStreamInput& in) {
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version < 1 || version > kVersion) {
    throw std::runtime_error("CLogTeamSetup::CLogTeamSetup: wrong version! (Version: " + std::to_string(version) +
                             ")");
  }
  StreamReadString(in, m_name);
  const uint8_t teams = StreamRead<uint8_t>(in);
  for (uint8_t t = 0; t < teams; ++t) {
    SLogTeam team;
    StreamReadString(in, team.Name);
    team.Number = StreamRead<uint8_t>(in);
    team.Kind = version >= 3 ? StreamRead<uint8_t>(in) : 1;
    // The stored kind of teams 1 to 3 is read, to keep the stream in step, and then replaced by
    // one derived from the number: team 2 gets kKindNeutral + 1.
    if (version >= 3 && team.Number >= 1 && team.Number <= 3) {
      team.Kind = static_cast<uint8_t>(kKindNeutral + team.Number - 1);
    }
    const uint8_t slots = StreamRead<uint8_t>(in);
    for (uint8_t s = 0; s < slots; ++s) {
      SLogTeamSlot slot;
      slot.Type = StreamRead<uint8_t>(in);
      StreamReadString(in, slot.Name);
      slot.Fraction = StreamRead<uint8_t>(in);
      slot.Color = version >= 3 ? StreamRead<uint8_t>(in) : 1;
      StreamReadString(in, slot.Kit);
      team.Slots.push_back(std::move(slot));
    }
    m_teams.push_back(std::move(team));
  }
  // The manager's data follows the last team directly, so the loop above must have consumed each
  // slot exactly.
  m_teamManager.Load(in);
  // For version 1 the manager takes its team names from the list. This has to wait until the
  // manager is loaded.
  if (version == 1) {
    for (const SLogTeam& team : m_teams) m_teamManager.RenameTeam(team.Number, team.Name);
  }
}

// Writes the current version whatever version was read, so saving an old setup converts it. Team
// and slot counts take one byte each, which limits both to 255.
void CLogTeamSetup::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  StreamWriteString(out, m_name);
  StreamWrite<uint8_t>(out, static_cast<uint8_t>(m_teams.size()));
  for (const SLogTeam& team : m_teams) {
    StreamWriteString(out, team.Name);
    StreamWrite<uint8_t>(out, team.Number);
    StreamWrite<uint8_t>(out, team.Kind);
    StreamWrite<uint8_t>(out, static_cast<uint8_t>(team.Slots.size()));
    for (const SLogTeamSlot& slot : team.Slots) {
      StreamWrite<uint8_t>(out, static_cast<uint8_t>(slot.Type));
      StreamWriteString(out, slot.Name);
      StreamWrite<uint8_t>(out, static_cast<uint8_t>(slot.Fraction));
      StreamWrite<uint8_t>(out, slot.Color);
      StreamWriteString(out, slot.Kit);
    }
  }
  m_teamManager.Save(out);
}

// Names are compared with exact case and the first match wins. An unknown name throws, so callers
// get a reference that needs no check.
const SLogTeam& CLogTeamSetup::TeamGet(const std::string& name) const {
  for (const SLogTeam& team : m_teams) {
    if (team.Name == name) return team;
  }
  throw std::runtime_error("CLogTeamSetup::TeamGet: illegal team (Team: " + name + ")");
}

const SLogTeam& CLogTeamSetup::TeamGet(uint8_t number) const {
  for (const SLogTeam& team : m_teams) {
    if (team.Number == number) return team;
  }
  throw std::runtime_error("CLogTeamSetup::TeamGet: illegal team (Team: " + std::to_string(number) + ")");
}

SLogTeam& CLogTeamSetup::TeamGet(uint8_t number) {
  // Shares the const search. Casting the const away is allowed because this overload is only
  // called on a non-const setup.
  return const_cast<SLogTeam&>(static_cast<const CLogTeamSetup&>(*this).TeamGet(number));
}

bool CLogTeamSetup::HasTeam(uint8_t number) const {
  return std::any_of(m_teams.begin(), m_teams.end(), [&](const SLogTeam& t) { return t.Number == number; });
}

// 1 for none; for one team 1 unless it is 1; otherwise the number below the
// first gap in the sorted numbers (a gap whose lower neighbour would be 0
// does not count), else the highest plus one, where 255 wraps to 0 (none).
uint8_t CLogTeamSetup::FreeTeamNumber(std::vector<uint8_t> numbers) {
  if (numbers.empty()) return 1;
  std::sort(numbers.begin(), numbers.end());
  if (numbers.size() == 1) return numbers[0] > 1 ? 1 : static_cast<uint8_t>(numbers[0] + 1);
  // For 1, 2, 5 the gap shows at 5 and the result is 4, not 3. For 1, 1 the candidate is 0, which
  // is passed over, and the end of the function gives 2.
  for (size_t i = 1; i < numbers.size(); ++i) {
    if (numbers[i] != static_cast<uint8_t>(numbers[i - 1] + 1)) {
      const uint8_t candidate = static_cast<uint8_t>(numbers[i] - 1);
      if (candidate != 0) return candidate;
    }
  }
  return static_cast<uint8_t>(numbers.back() + 1);
}

// Enters the team in both the list and the manager under one number, without slots. Returns 0 and
// adds nothing when no number is available. After the three standard teams the next one gets 4.
// The name is not checked against existing teams.
uint8_t CLogTeamSetup::AddTeam(const std::string& name, uint8_t kind) {
  std::vector<uint8_t> numbers;
  for (const SLogTeam& team : m_teams) numbers.push_back(team.Number);
  const uint8_t number = FreeTeamNumber(numbers);
  if (number == 0) return 0;
  m_teams.push_back(SLogTeam{name, number, kind, {}});
  m_teamManager.AddTeam(name, SGdTeam{number, kind, 0});
  return number;
}

// Standard teams and unknown names are left alone without an error.
void CLogTeamSetup::RemoveTeam(const std::string& name) {
  if (IsStandardTeam(name)) return;
  auto it = std::find_if(m_teams.begin(), m_teams.end(), [&](const SLogTeam& t) { return t.Name == name; });
  if (it == m_teams.end()) return;
  // The manager comes first because the number is read through the iterator, which the erase below
  // invalidates.
  m_teamManager.RemoveTeam(it->Number);
  m_teams.erase(it);
}

// The new name is also the search key, compared without regard to case, so this can change only
// the capitals of a name: "RED" turns "Red" into "RED". The first match is renamed in both list
// and manager, and without a match nothing happens.
void CLogTeamSetup::SetTeamName(const std::string& name) {
  const std::string upper = Upper(name);
  for (SLogTeam& team : m_teams) {
    if (Upper(team.Name) != upper) continue;
    team.Name = name;
    m_teamManager.RenameTeam(team.Number, name);
    return;
  }
}

// A container without the chunk gives an empty list, not an error.
CLogTeamSetupList CLogTeamSetupList::Load(CCnkFileInput& container) {
  CLogTeamSetupList list;
  if (!container.FindChunk(kLogChunkTeamSetup, 0, kChunkTypeTeamSetup)) return list;
  CBaseMemoryStreamInput* in = container.GetChunk(kLogChunkTeamSetup, 0, kChunkTypeTeamSetup);
  try {
    list.Read(*in);
  } catch (...) {
    // The chunk is closed before the error travels on, so a damaged list does not leave the
    // container with an open chunk.
    container.CloseChunk();
    throw;
  }
  container.CloseChunk();
  return list;
}

void LoadMapTeamSetupList(const std::string& path, CLogTeamSetupList& list) {
  CCnkFileInput container(path);
  // A map holds its team setups, where a savegame's container may lack them
  // (Load gives an empty list): without the chunk, opening it throws the
  // reader's "Chunk not found".
  if (!container.FindChunk(kLogChunkTeamSetup, 0, kChunkTypeTeamSetup)) {
    container.GetChunk(kLogChunkTeamSetup, 0, kChunkTypeTeamSetup);
  }
  // Assigned only once loading has succeeded; when anything above or in Load throws, the caller's
  // list keeps its content.
  list = CLogTeamSetupList::Load(container);
}

void CLogTeamSetupList::Read(CBaseStreamInput& in) {
  // Every record takes at least its version byte, name length and team count.
  const uint32_t count = StreamReadCount(in, 6);
  // Setups are gathered in a local vector, so a damaged record that throws halfway leaves the
  // present list untouched.
  std::vector<CLogTeamSetup> setups;
  for (uint32_t i = 0; i < count; ++i) setups.emplace_back(in);
  m_setups = std::move(setups);
}

void CLogTeamSetupList::Write(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_setups.size()));
  for (const CLogTeamSetup& setup : m_setups) setup.Save(out);
}

// When the chunk cannot be begun this returns without writing or throwing, so a caller that must
// know has to ask the container.
void CLogTeamSetupList::Save(CCnkFileOutput& container) const {
  CBaseMemoryStreamOutput* out = container.BeginChunk(kLogChunkTeamSetup, 0, kChunkTypeTeamSetup, kChunkBuffer);
  if (!out || !container.IsOk()) return;
  Write(*out);
  container.EndChunk();
}

// The index is the position in the list, starting at 0, and changes when an earlier setup is
// removed.
const CLogTeamSetup& CLogTeamSetupList::GetTeam(uint8_t index) const {
  if (index >= m_setups.size()) {
    throw std::runtime_error("CLogTeamSetupList::GetTeam: illegal team setup (Setup: " + std::to_string(index) + ")");
  }
  return m_setups[index];
}

CLogTeamSetup& CLogTeamSetupList::GetTeam(uint8_t index) {
  return const_cast<CLogTeamSetup&>(static_cast<const CLogTeamSetupList&>(*this).GetTeam(index));
}

// The setup and position are indexes from 0, but the team is a team number as stored in the setup.
// An unknown number throws from TeamGet.
const SLogTeamSlot& CLogTeamSetupList::GetPlayer(uint8_t setup, uint8_t team, uint8_t position) const {
  if (setup >= m_setups.size()) {
    throw std::runtime_error("CLogTeamSetupList::GetPlayer: illegal team (Team: " + std::to_string(team) + ")");
  }
  const SLogTeam& entry = m_setups[setup].TeamGet(team);
  if (position >= entry.Slots.size()) {
    throw std::runtime_error("CLogTeamSetupList::GetPlayer: illegal Player (Player: " + std::to_string(position) +
                             ")");
  }
  return entry.Slots[position];
}

// The pointer leads into the list's vector, so it must not be kept across a call that adds,
// removes or reloads setups.
const CLogTeamSetup* CLogTeamSetupList::FindTeamSetup(const std::string& name) const {
  for (const CLogTeamSetup& setup : m_setups) {
    if (setup.GetName() == name) return &setup;
  }
  return nullptr;
}

// Removes the first setup of that name only; the setups behind it move down by one index.
void CLogTeamSetupList::RemoveTeamSetup(const std::string& name) {
  auto it = std::find_if(m_setups.begin(), m_setups.end(), [&](const CLogTeamSetup& s) { return s.GetName() == name; });
  if (it != m_setups.end()) m_setups.erase(it);
}

// --- map description -----------------------------------------------------------

std::vector<uint8_t> LogBlankTga(uint32_t width, uint32_t height) {
  // An 18-byte header and four bytes per pixel: 64 by 64 gives 18 + 16384 = 16402 bytes. Widening
  // to size_t first keeps the product from overflowing 32 bits. The pixels stay zero, which is
  // transparent black.
  std::vector<uint8_t> tga(18 + size_t{width} * height * 4, 0);
  tga[2] = 2;  // uncompressed true colour
  // Both sides are stored low byte first in two bytes: a width of 300 becomes 44 and 1. Read puts
  // them together again from the same positions.
  tga[12] = static_cast<uint8_t>(width);
  tga[13] = static_cast<uint8_t>(width >> 8);
  tga[14] = static_cast<uint8_t>(height);
  tga[15] = static_cast<uint8_t>(height >> 8);
  tga[16] = 32;
  tga[17] = 8;  // alpha bits
  return tga;
}

namespace {
// Takes only the size from the loaded world and leaves the image empty. Without a registry or a
// world the size keeps its default.
SLogMapPreview WorldPreview() {
  SLogMapPreview preview;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  if (const CGdWorld* world = registry ? registry->GetWorld() : nullptr) {
    preview.Width = world->GetWorldSizeX();
    preview.Height = world->GetWorldSizeY();
  }
  return preview;
}
}  // namespace

CLogMapDescription::CLogMapDescription() : m_preview(WorldPreview()) {}

// When the container has no description, the members keep their defaults and the preview keeps the
// world's size.
CLogMapDescription::CLogMapDescription(CCnkFileInput& container) : m_preview(WorldPreview()) {
  if (!container.FindChunk(kLogChunkMapDescription, 0, kChunkTypeDescription)) return;
  CBaseMemoryStreamInput* in = container.GetChunk(kLogChunkMapDescription, 0, kChunkTypeDescription);
  try {
    Read(*in);
  } catch (...) {
    container.CloseChunk();
    throw;
  }
  container.CloseChunk();
}

void CLogMapDescription::Read(CBaseStreamInput& in) {
  m_kind = StreamRead<uint8_t>(in);
  m_userMap = StreamRead<uint32_t>(in);
  StreamReadString(in, m_label);
  StreamReadString(in, m_title);
  StreamReadString(in, m_description);
  m_minLevel = StreamRead<uint32_t>(in);
  m_maxLevel = StreamRead<uint32_t>(in);
  const uint32_t size = StreamReadCount(in, 1);
  SLogMapPreview preview;
  preview.Image.resize(size);
  // An empty image is legal and has no bytes to fetch.
  if (size) in.Read(preview.Image.data(), size);
  // The size comes from the image's own header, as it is not stored separately: bytes 44 and 1
  // give 256 + 44 = 300. An image shorter than the 18-byte header is kept, but its size stays at
  // the default.
  if (size >= 18) {
    preview.Width = preview.Image[12] | (uint32_t{preview.Image[13]} << 8);
    preview.Height = preview.Image[14] | (uint32_t{preview.Image[15]} << 8);
  }
  m_preview = std::move(preview);
}

void CLogMapDescription::Write(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, m_kind);
  StreamWrite<uint32_t>(out, m_userMap);
  StreamWriteString(out, m_label);
  StreamWriteString(out, m_title);
  StreamWriteString(out, m_description);
  StreamWrite<uint32_t>(out, m_minLevel);
  StreamWrite<uint32_t>(out, m_maxLevel);
  // An empty image is replaced by a blank one of the same size, because the header inside the
  // image is the only place where width and height reach the file.
  const std::vector<uint8_t> image =
      m_preview.Image.empty() ? LogBlankTga(m_preview.Width, m_preview.Height) : m_preview.Image;
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(image.size()));
  out.Write(image.data(), static_cast<uint32_t>(image.size()));
}

// Like the list's Save, it returns without an error when the chunk cannot be begun.
void CLogMapDescription::Save(CCnkFileOutput& container) const {
  CBaseMemoryStreamOutput* out = container.BeginChunk(kLogChunkMapDescription, 0, kChunkTypeDescription, kChunkBuffer);
  if (!out || !container.IsOk()) return;
  Write(*out);
  container.EndChunk();
}
