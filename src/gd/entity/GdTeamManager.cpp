/*
 * Keeps the teams by name and the relation of each ordered pair of team numbers, and moves both
 * through versioned records. A relation lives twice: in m_relations, which is saved and compared,
 * and in the flat look-up table, which answers GetRelation, so a change to one must reach the
 * other. Relations are directed: (a, b) and (b, a) are separate entries, and a two-way change
 * takes two calls.
 */
#include "gd/entity/GdTeamManager.h"

#include <stdexcept>
#include <vector>

#include "base/BaseStream.h"

void CGdTeamManager::InsertRelation(uint8_t a, uint8_t b, uint8_t relation) {
  // The map's insert leaves an existing key alone and returns its entry, so the table takes the
  // stored value and not the argument: with (1, 2) stored as 0, inserting 255 leaves 0 in both
  // places.
  const auto it = m_relations.insert({{a, b}, relation}).first;
  m_lookup.Set(a, b, it->second);
}

void CGdTeamManager::SetRelation(uint8_t a, uint8_t b, uint8_t relation) {
  if (a == b && GdIsHostileRelation(relation)) return;
  auto it = m_relations.find({a, b});
  if (it == m_relations.end()) return;
  it->second = relation;
  m_lookup.Set(a, b, relation);
}

void CGdTeamManager::AddTeam(const std::string& name, const SGdTeam& team) {
  // Runs before the team itself is inserted. Otherwise the loop would store the team's pair with
  // itself as hostile, and the allied insert below would find the key taken and change nothing.
  for (const auto& [existingName, existing] : m_teams) {
    InsertRelation(existing.number, team.number, kGdRelationHostile);
    InsertRelation(team.number, existing.number, kGdRelationHostile);
  }
  InsertRelation(team.number, team.number, kGdRelationAllied);
  m_teams.insert({name, team});
}

void CGdTeamManager::RemoveTeam(uint8_t number) {
  for (auto it = m_relations.begin(); it != m_relations.end();) {
    if (it->first.first == number || it->first.second == number) {
      // The table must be reset by hand, as GetRelation never looks at the map. It is done before
      // the erase, which invalidates the iterator; the erase hands back the next entry, so this
      // branch does not advance.
      m_lookup.Set(it->first.first, it->first.second, kGdRelationNeutral);
      it = m_relations.erase(it);
    } else {
      ++it;
    }
  }
  auto team = FindByNumber(number);
  if (team != m_teams.end()) m_teams.erase(team);
}

void CGdTeamManager::RenameTeam(uint8_t number, const std::string& newName) {
  auto it = FindByNumber(number);
  if (it == m_teams.end()) return;
  if (it->first == newName) {
    it->second.commonSight = 0;
    return;
  }
  if (m_teams.count(newName)) return;
  // The name is the map key, so a rename is a copy, an erase and a new insert. The copy has to
  // come first, because the erase destroys the entry.
  SGdTeam team = it->second;
  team.commonSight = 0;
  m_teams.erase(it);
  m_teams.insert({newName, team});
}

void CGdTeamManager::AddStandardTeams() {
  AddTeam(kGdTeamNeutral, {1, 41, 0});
  AddTeam(kGdTeamAnimal, {2, 42, 0});
  AddTeam(kGdTeamCreep, {3, 43, 0});
  for (uint8_t a = 1; a <= 3; ++a) {
    for (uint8_t b = 1; b <= 3; ++b) {
      // SetRelation changes stored pairs only, so this has to follow the AddTeam calls, which
      // stored them as hostile. Skipping a == b leaves each team allied to itself.
      if (a != b) SetRelation(a, b, kGdRelationNeutral);
    }
  }
}

CGdTeamManager::TeamMap::iterator CGdTeamManager::FindByNumber(uint8_t number) {
  for (auto it = m_teams.begin(); it != m_teams.end(); ++it) {
    if (it->second.number == number) return it;
  }
  return m_teams.end();
}

CGdTeamManager::TeamMap::const_iterator CGdTeamManager::FindByNumber(uint8_t number) const {
  for (auto it = m_teams.begin(); it != m_teams.end(); ++it) {
    if (it->second.number == number) return it;
  }
  return m_teams.end();
}

std::string CGdTeamManager::GetTeamName(uint8_t number) const {
  auto it = FindByNumber(number);
  return it == m_teams.end() ? std::string() : it->first;
}

SGdTeam CGdTeamManager::GetTeamByName(const std::string& name) const {
  auto it = m_teams.find(name);
  return it == m_teams.end() ? SGdTeam{} : it->second;
}

uint32_t CGdTeamManager::GetCommonSight(uint8_t number) const {
  auto it = FindByNumber(number);
  return it == m_teams.end() ? 0 : it->second.commonSight;
}

void CGdTeamManager::SetCommonSight(uint8_t number, uint32_t value) {
  auto it = FindByNumber(number);
  if (it != m_teams.end()) it->second.commonSight = value;
}

void CGdTeamManager::SetCommonSightAll(uint32_t value) {
  for (auto& entry : m_teams) entry.second.commonSight = value;
}

void CGdTeamManager::Save(CBaseStreamOutput& out) const {
  StreamWrite<uint8_t>(out, kVersion);
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_relations.size()));
  // Maps iterate in key order, so equal managers write the same bytes whatever order their teams
  // were added in.
  for (const auto& [pair, relation] : m_relations) {
    StreamWrite<uint8_t>(out, pair.first);
    StreamWrite<uint8_t>(out, pair.second);
    StreamWrite<uint8_t>(out, relation);
  }
  StreamWrite<uint16_t>(out, static_cast<uint16_t>(m_teams.size()));
  for (const auto& [name, team] : m_teams) {
    StreamWriteString(out, name);
    StreamWrite<uint8_t>(out, team.number);
    StreamWrite<uint8_t>(out, team.kind);
    StreamWrite<uint32_t>(out, team.commonSight);
  }
}

namespace {
struct SRelationRecord {
  uint8_t a, b, relation;
};

std::vector<SRelationRecord> ReadRelations(CBaseStreamInput& in) {
  const uint16_t count = StreamRead<uint16_t>(in);
  // Three bytes per record, so a count of 200 asks for 600 remaining bytes. The check stands
  // before the vector is sized by that count.
  StreamCheckRemaining(in, uint64_t(count) * 3);
  std::vector<SRelationRecord> relations(count);
  for (auto& r : relations) {
    r.a = StreamRead<uint8_t>(in);
    r.b = StreamRead<uint8_t>(in);
    r.relation = StreamRead<uint8_t>(in);
  }
  return relations;
}
}  // namespace

void CGdTeamManager::Load(CBaseStreamInput& in) {
  // Everything is read before anything is inserted, so a short or bad record
  // leaves the manager as it was.
  const uint8_t version = StreamRead<uint8_t>(in);
  std::vector<SRelationRecord> relations;
  std::vector<std::pair<std::string, SGdTeam>> teams;
  switch (version) {
    case 1:
      relations = ReadRelations(in);
      // Version 1 has no team list, so the first number of each relation becomes a team named
      // after it. Pairs (1, 1) and (1, 2) push the team "1" twice; the map insert at the end keeps
      // the first.
      for (const auto& r : relations) teams.push_back({std::to_string(r.a), {r.a, 1, 0}});
      break;
    case 2:
    case 3:
    case 4: {
      relations = ReadRelations(in);
      const uint16_t count = StreamRead<uint16_t>(in);
      // Smallest team entry: name length, number and, from version 3, kind.
      StreamCheckRemaining(in, uint64_t(count) * (version == 2 ? 5 : version == 3 ? 6 : 10));
      for (uint16_t i = 0; i < count; ++i) {
        std::string name;
        StreamReadString(in, name);
        SGdTeam team;
        team.number = StreamRead<uint8_t>(in);
        team.kind = 1;
        if (version >= 3) {
          team.kind = StreamRead<uint8_t>(in);
          if (version == 4) team.commonSight = StreamRead<uint32_t>(in);
          // Numbers 1 to 3 get the kinds AddStandardTeams uses, for example 42 for team 2,
          // whatever the record says. The stored kind is still read above to keep the stream in
          // position.
          if (team.number >= 1 && team.number <= 3) team.kind = static_cast<uint8_t>(40 + team.number);
        }
        teams.push_back({std::move(name), team});
      }
      break;
    }
    default:
      throw std::runtime_error("CGdTeamManager::Load: unhandled version! (Version: " + std::to_string(version) +
                               ")");
  }
  // InsertRelation also fills the look-up table, which has no place of its own in the record.
  for (const auto& r : relations) InsertRelation(r.a, r.b, r.relation);
  for (auto& [name, team] : teams) m_teams.insert({name, team});
}
