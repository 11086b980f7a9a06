/*
 * Keeps a computer clan's enemies, defence zones and building factor, and gives access to its
 * numeric parameters. The parameters are not members: GetParameter and SetParameter go to the
 * CAiMain entry found by m_name, so objects with the same name share them and a change is seen at
 * the next read. The constructor for a new clan completes that entry first and then derives the
 * building factor from it. Save and the stream constructor must agree field by field, while
 * WriteChecksum uses a layout of its own that DumpDesync reuses for its checksum.
 */
#include "ai/AiPersonality.h"

#include <algorithm>
#include <stdexcept>

#include "ai/AiMain.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/core/GtGameSettings.h"
#include "gd/entity/GdEntity.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTeamManager.h"

namespace {
// Indexed by the parameter selectors, so the order must follow them: the entry at 6, the unit
// timer, is 30.
constexpr uint32_t kDefaults[CAiPersonality::kParameterCount] = {1, 5, 100, 50, 5, 0, 30, 2, 30, 0, 0};

void WriteRef(CBaseStreamOutput& out, const SGdEntityRef& ref) {
  StreamWrite<uint32_t>(out, ref.category);
  StreamWrite<uint32_t>(out, ref.subCategory);
  StreamWrite<uint32_t>(out, ref.id);
}

// Shared by Save and WriteChecksum, so a change here alters the savegame layout and the checksum
// together.
void WriteEnemies(CBaseStreamOutput& out, const std::vector<SAiEnemy>& enemies) {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(enemies.size()));
  for (const SAiEnemy& e : enemies) {
    WriteRef(out, e.Enemy);
    StreamWrite<uint32_t>(out, e.Value);
  }
}

// Mirrors WriteRef: category, sub-category, id, twelve bytes in total.
SGdEntityRef ReadRef(CBaseStreamInput& in) {
  SGdEntityRef ref;
  ref.category = StreamRead<uint32_t>(in);
  ref.subCategory = StreamRead<uint32_t>(in);
  ref.id = StreamRead<uint32_t>(in);
  return ref;
}
}  // namespace

CAiPersonality::CAiPersonality(const std::string& name) : m_factorUnitBuilding(0.3f), m_name(name) {
  CAiMain* main = AiGetMain();
  if (main) {
    // Has to be asked before the loop, which fills in a default for a missing value and would hide
    // that none was given.
    const bool passivGiven = GetParameter(kMilitaryPassiv) >= 0;
    bool noEntry = false;
    for (uint32_t index = 0; index < kParameterCount; ++index) {
      const int32_t stored = GetParameter(index);
      // The flag stays set for the rest of the loop. Storing the first default may bring the entry
      // into being, after which -2 would no longer be reported.
      if (stored == -2) noEntry = true;
      if (stored < 0 || noEntry) {
        SetParameter(index, kDefaults[index]);
      } else if (stored == 0 && (index == 0 || index == 1 || index == 4 || index == 7 || index == 8)) {
        SetParameter(index, kDefaults[index]);
      }
    }
    // A passive flag that was not given follows from the offensive value: offensive 0 gives 1, the
    // default 100 gives 0.
    if (!passivGiven) SetParameter(kMilitaryPassiv, GetParameter(kMilitaryOffensive) == 0 ? 1 : 0);

    CGdIdAdministration* registry = GetGdIdAdministration();
    if (const SAiMainEntry* entry = main->GetEntry(m_name); entry && registry) {
      for (const std::string& tag : entry->EnemyTags) {
        // A tag is tried as an entity's script tag first and as a team name second. One that
        // matches neither is skipped.
        if (const CGdEntity* e = registry->GetEntityByScriptTag(tag)) {
          m_enemies.push_back({e->GetRef(), 3});
        } else if (registry->GetTeamManager()->GetTeams().count(tag) != 0) {
          SGdEntityRef team;
          team.id = registry->GetTeamManager()->GetTeamByName(tag).number;
          m_enemies.push_back({team, 3});
        }
      }
    }
    const CGtGameSettings* settings = GetGdGameSettings();
    if (settings && settings->GetGameMode() == 3) {
      // The larger troops replace the values only while both sizes equal the defaults, 5 and 2. A
      // map that sets a maximum of 8 keeps its own numbers, including the time to full size.
      if (GetParameter(kMaximumTroupsize) == 5 && GetParameter(kStartTroupsize) == 2) {
        SetParameter(kStartTroupsize, 5);
        SetParameter(kMaximumTroupsize, 40);
        SetParameter(kTimeFullTroupsize, 10);
      }
      if (GetParameter(kAttackFrequency) == 1) SetParameter(kAttackFrequency, 5);
    }
    if (const IAiWorldSeam* seam = main->GetWorldSeam()) {
      for (const SGdEntityRef& area : seam->GetDefenseAreas(m_name)) m_zones.emplace(area, SAiDefenseZone());
    }
  }
  // Read after the defaults are in place: 100 gives 0.3, 0 gives 0.1, and anything between, such
  // as the default 50, gives 0.2. Without CAiMain the parameter is -2, which also gives 0.2.
  const int32_t construction = GetParameter(kConstructionOffensive);
  m_factorUnitBuilding = construction == 100 ? 0.3f : construction == 0 ? 0.1f : 0.2f;
}

CAiPersonality::CAiPersonality(CBaseStreamInput& in, uint32_t mode) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    throw std::runtime_error("CAiPersonality::CAiPersonality: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  StreamReadString(in, m_name);
  m_factorUnitBuilding = StreamRead<float>(in);
  // Sixteen bytes per enemy: three words of reference and the value.
  for (uint32_t n = StreamReadCount(in, 16); n > 0; --n) {
    SAiEnemy enemy;
    enemy.Enemy = ReadRef(in);
    enemy.Value = StreamRead<uint32_t>(in);
    m_enemies.push_back(enemy);
  }
  // Thirty-six bytes per zone: the zone's own reference, its group and its tower.
  for (uint32_t n = StreamReadCount(in, 36); n > 0; --n) {
    const SGdEntityRef zone = ReadRef(in);
    SAiDefenseZone z;
    z.Group = ReadRef(in);
    z.Tower = ReadRef(in);
    // If a zone occurs twice in the stream, the first record is kept, because emplace does not
    // overwrite.
    m_zones.emplace(zone, z);
  }
}

// The two negative results let the constructor tell a missing entry from a missing value. Code
// that needs a plain number must handle both.
int32_t CAiPersonality::GetParameter(uint32_t index) const {
  const CAiMain* main = AiGetMain();
  const SAiMainEntry* entry = main ? main->GetEntry(m_name) : nullptr;
  if (!entry) return -2;
  const auto it = entry->Values.find(index);
  return it == entry->Values.end() ? -1 : static_cast<int32_t>(it->second);
}

// Without CAiMain the value is dropped silently.
void CAiPersonality::SetParameter(uint32_t index, uint32_t value) {
  if (CAiMain* main = AiGetMain()) main->SetValue(m_name, index, value);
}

void CAiPersonality::AddEnemy(uint32_t category, uint32_t subCategory, uint32_t id) {
  // The sub-category is left out of the comparison, so a second reference differing only there is
  // not added. A new enemy gets the default value 3.
  const auto same = [&](const SAiEnemy& e) { return e.Enemy.category == category && e.Enemy.id == id; };
  if (std::any_of(m_enemies.begin(), m_enemies.end(), same)) return;
  SAiEnemy enemy;
  enemy.Enemy.Set(category, subCategory, id);
  m_enemies.push_back(enemy);
}

// Matches like AddEnemy, ignoring the sub-category, and erases at most one entry. An unknown enemy
// changes nothing.
void CAiPersonality::RemoveEnemy(uint32_t category, uint32_t /*subCategory*/, uint32_t id) {
  const auto it = std::find_if(m_enemies.begin(), m_enemies.end(), [&](const SAiEnemy& e) {
    return e.Enemy.category == category && e.Enemy.id == id;
  });
  if (it != m_enemies.end()) m_enemies.erase(it);
}

// The parameters are not part of the record, since they belong to the CAiMain entry. The mode is
// not checked here, so the caller must write this for savegames only, as the reader expects.
void CAiPersonality::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  StreamWriteString(out, m_name);
  StreamWrite<float>(out, m_factorUnitBuilding);
  WriteEnemies(out, m_enemies);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_zones.size()));
  for (const auto& [zone, z] : m_zones) {
    WriteRef(out, zone);
    WriteRef(out, z.Group);
    WriteRef(out, z.Tower);
  }
}

void CAiPersonality::WriteChecksum(CBaseStreamOutput& out) const {
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_name.size()));
  out.Write(m_name.data(), static_cast<uint32_t>(m_name.size()));
  StreamWrite<float>(out, m_factorUnitBuilding);
  WriteEnemies(out, m_enemies);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_zones.size()));
  for (const auto& [zone, z] : m_zones) {
    // Unlike Save, the zone key goes in as id before category and without its sub-category. Peers
    // that compare checksums must feed the same bytes in the same order.
    StreamWrite<uint32_t>(out, zone.id);
    StreamWrite<uint32_t>(out, zone.category);
    WriteRef(out, z.Group);
    WriteRef(out, z.Tower);
  }
}

void CAiPersonality::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  // The checksum object is itself an output stream, so the dump shows the value for exactly the
  // data WriteChecksum writes.
  WriteChecksum(crc);
  // Numbers are printed as signed, so an id of 0xFFFFFFFF appears as -1.
  const auto i = [](uint32_t v) { return std::to_string(static_cast<int32_t>(v)); };
  out.Write("# CAiPersonality #\n");
  out.Write("Crc: " + i(crc.GetValue()) + "\n");
  out.Write("# CAiPersonality #\n");
  out.Write("Name : " + m_name + "\n");
  out.Write("FactorUnitBuilding: " + GdFormatFloat(m_factorUnitBuilding) + "\n");
  out.Write("Size Enemies: " + i(static_cast<uint32_t>(m_enemies.size())) + "\n");
  for (const SAiEnemy& e : m_enemies) {
    out.Write("\t Enemy ID : " + i(e.Enemy.id) + "\n");
    out.Write("\t Enemy Category : " + i(e.Enemy.category) + "\n");
    out.Write("\t  Value: " + i(e.Value) + "\n");
  }
  out.Write("Size Defensezones: " + i(static_cast<uint32_t>(m_zones.size())) + "\n");
  for (const auto& [zone, z] : m_zones) {
    out.Write("\t Zone ID: " + i(zone.id) + "\n");
    out.Write("\t Zone Category: " + i(zone.category) + "\n");
    out.Write("\t Zone Group ID: " + i(z.Group.id) + "\n");
    out.Write("\t Zone Group Category: " + i(z.Group.category) + "\n");
    out.Write("\t Zone Tower ID: " + i(z.Tower.id) + "\n");
    out.Write("\t Zone Tower Category: " + i(z.Tower.category) + "\n");
  }
  out.Write("# \\CAiPersonality #\n");
}
