#pragma once
// Teams (parties) of a game and the relation of every team to every other.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CBaseStreamInput;
class CBaseStreamOutput;

struct SGdTeam {
  uint8_t number = 0;  // 0 stands for "not found" in name look-ups
  uint8_t kind = 0;
  uint32_t commonSight = 0;

  bool operator==(const SGdTeam&) const = default;
};

// Relations are read as a signed byte: bit 7 set is hostile, 0 neutral,
// positive allied.
inline constexpr uint8_t kGdRelationHostile = 0xFF;
inline constexpr uint8_t kGdRelationNeutral = 0;
inline constexpr uint8_t kGdRelationAllied = 1;
inline constexpr uint8_t kGdNoTeam = 255;

inline bool GdIsHostileRelation(uint8_t relation) { return (relation & 0x80) != 0; }
inline bool GdIsAlliedRelation(uint8_t relation) { return static_cast<int8_t>(relation) > 0; }

class CGdTeamManager {
 public:
  using RelationMap = std::map<std::pair<uint8_t, uint8_t>, uint8_t>;
  using TeamMap = std::map<std::string, SGdTeam>;

  static constexpr uint8_t kVersion = 4;

  // The relation of a to b, neutral when the pair is not stored.
  uint8_t GetRelation(uint8_t a, uint8_t b) const { return m_lookup.Get(a, b); }
  bool IsHostile(uint8_t a, uint8_t b) const { return GdIsHostileRelation(GetRelation(a, b)); }
  bool IsAllied(uint8_t a, uint8_t b) const { return GdIsAlliedRelation(GetRelation(a, b)); }
  // Changes a stored pair only; a team is never made hostile to itself.
  void SetRelation(uint8_t a, uint8_t b, uint8_t relation);

  // A new team is hostile to every team present, both ways, and allied to
  // itself; names and pairs already present keep their values.
  void AddTeam(const std::string& name, const SGdTeam& team);
  void RemoveTeam(uint8_t number);
  // The team keeps its number and kind; its common sight restarts at 0. A name
  // already taken by another team is refused, so no team is lost.
  void RenameTeam(uint8_t number, const std::string& newName);
  // The three teams every team setup starts with, mutually neutral.
  void AddStandardTeams();

  std::string GetTeamName(uint8_t number) const;
  SGdTeam GetTeamByName(const std::string& name) const;
  uint32_t GetCommonSight(uint8_t number) const;
  void SetCommonSight(uint8_t number, uint32_t value);
  void SetCommonSightAll(uint32_t value);

  const TeamMap& GetTeams() const { return m_teams; }
  const RelationMap& GetRelations() const { return m_relations; }

  void Save(CBaseStreamOutput& out) const;
  // Records of versions 1 to 4, inserted into the current maps (nothing is
  // replaced). A bad record throws and leaves the maps unchanged.
  void Load(CBaseStreamInput& in);

  bool operator==(const CGdTeamManager& other) const {
    return m_relations == other.m_relations && m_teams == other.m_teams;
  }

 private:
  // Look-ups by number walk the teams in name order and take the first match.
  TeamMap::iterator FindByNumber(uint8_t number);
  TeamMap::const_iterator FindByNumber(uint8_t number) const;

  // Adds a pair unless present and mirrors the stored value in the look-up.
  void InsertRelation(uint8_t a, uint8_t b, uint8_t relation);

  // Every pair's relation in one flat table (the combat scan asks for it
  // many times a step); follows every change of m_relations.
  class CLookup {
   public:
    CLookup() : m_table(256 * 256, kGdRelationNeutral) {}
    uint8_t Get(uint8_t a, uint8_t b) const { return m_table[size_t(a) << 8 | b]; }
    void Set(uint8_t a, uint8_t b, uint8_t relation) { m_table[size_t(a) << 8 | b] = relation; }

   private:
    std::vector<uint8_t> m_table;
  };

  RelationMap m_relations;
  TeamMap m_teams;
  CLookup m_lookup;
};

// Names and kinds of the standard teams.
inline constexpr const char* kGdTeamNeutral = "tm_Neutral";
inline constexpr const char* kGdTeamAnimal = "tm_Animal";
inline constexpr const char* kGdTeamCreep = "tm_Creep";
