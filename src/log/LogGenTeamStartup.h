#pragma once
// Start-up generators: a filled game setup from the first team setup of a
// map. The campaign variant gives the human player the party's role-playing
// data and a start location; the generic variant gives every player fresh
// data from a player template.

#include <cstdint>
#include <string>

#include "log/LogGameSetup.h"

class CCnkFileInput;
class CLogTeamSetupList;

class CLogGenTeamStartupBase {
 public:
  // The seed every fresh role-playing record is made with.
  static constexpr uint32_t kFreshSeed = 61680;

  CLogGenTeamStartupBase(const std::string& mapName, uint32_t playerTemplate, uint32_t gameMode);
  virtual ~CLogGenTeamStartupBase() = default;

  SGameSetup GetGameSetup() const { return m_setup; }
  // The map's team setups; an empty list when the map cannot be read.
  CLogTeamSetupList LoadTeamSetupList() const;

 protected:
  // Seed, teams and local player from the first setup of the list. A list
  // without setups throws std::runtime_error naming the map.
  void ApplyCommon(const CLogTeamSetupList& list);

  SGameSetup m_setup;
  uint32_t m_gameMode;
  std::string m_mapName;
  uint32_t m_playerTemplate;
};

class CLogGenTeamStartupCampaign : public CLogGenTeamStartupBase {
 public:
  CLogGenTeamStartupCampaign(CCnkFileInput& mapState, const CRPGData& data, const std::string& startLocation);
  CLogGenTeamStartupCampaign(const std::string& mapName, uint32_t playerTemplate);
  CLogGenTeamStartupCampaign(const std::string& mapName, uint32_t playerTemplate, uint32_t productFlags);
  CLogGenTeamStartupCampaign(const std::string& mapName, const CRPGData& data, const std::string& startLocation);
  // The generation itself: a map whose first setup has no human slot throws
  // std::runtime_error naming the map.
  void Generate(const CLogTeamSetupList& list, const CRPGData& data, const std::string& startLocation);
};

class CLogGenTeamStartupGeneric : public CLogGenTeamStartupBase {
 public:
  CLogGenTeamStartupGeneric(const std::string& mapName, uint32_t playerTemplate, uint32_t gameMode,
                            uint32_t productFlags = 1);
  // A map whose first setup has no human or open slot throws
  // std::runtime_error naming the map.
  void Generate(const CLogTeamSetupList& list, const CRPGData& fresh);

 private:
  uint32_t m_productFlags;
};
