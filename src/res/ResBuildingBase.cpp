/*
 * Reads a building record and serves the locators, transforms grouped by kind, of its main model.
 * The record comes from the constructor's stream, but the locators are in the model file, which is
 * opened on the first request for one. Each locator accessor therefore goes through LoadLocators
 * before it touches the map. They differ in how they answer a missing kind: with an identity
 * transform, an empty list, or an empty list and a logged warning.
 */
#include "res/ResBuildingBase.h"

#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "geo/GeoLocatorList.h"
#include "geo/GeoResourceFile.h"
#include "res/ResRead.h"

namespace {
constexpr uint32_t kLocatorFormatVersion = 2;
// Twelve floats of the transform and the 32-bit kind: 52 bytes for each stored locator.
constexpr uint32_t kLocatorBytes = 12 * 4 + 4;
}  // namespace

CResBuildingBase::CResBuildingBase(CBaseStreamInput& in) {
  m_version = StreamRead<uint8_t>(in);
  if (m_version != 6) {
    throw ResVersionError("CResBuildingBase::CResBuildingBase: unhandled version (Version: ", m_version);
  }
  m_buildingType = StreamRead<uint16_t>(in);
  m_race = StreamRead<uint8_t>(in);
  m_health = StreamRead<uint16_t>(in);
  m_ac = StreamRead<uint16_t>(in);
  m_value = StreamRead<uint16_t>(in);
  m_detailViewId = StreamRead<uint32_t>(in);
  m_healthBarWidth = StreamRead<float>(in);
  m_selectionRing = StreamRead<float>(in);
  m_nameFlags = StreamRead<uint8_t>(in);
  for (std::string& text : m_texts) StreamReadString(in, text);
  // Spells before models here, the other way round from the unit records.
  m_spells = CResSpellManager(in);
  m_models = CResModelList(in);
  m_abilities = ResReadAbilityList(in);
}

void CResBuildingBase::ReadLocatorList(CBaseStreamInput& in, LocatorMap& locators) {
  // The first word is not used but must be consumed to reach the format version. Another format
  // version leaves the map as it was.
  StreamRead<uint32_t>(in);
  if (StreamRead<uint32_t>(in) != kLocatorFormatVersion) return;
  const uint32_t count = StreamReadCount(in, kLocatorBytes);
  for (uint32_t i = 0; i < count; ++i) {
    Transform t;
    for (float& v : t) v = StreamRead<float>(in);
    const uint32_t kind = StreamRead<uint32_t>(in);
    // Creates the list for a kind on first sight and keeps file order within it, so FirstLocator
    // returns the one stored first.
    locators[kind].push_back(t);
  }
}

CResBuildingBase::Transform CResBuildingBase::FirstLocator(uint32_t kind) const {
  LoadLocators();
  const auto it = m_locators.find(kind);
  return it == m_locators.end() || it->second.empty() ? kIdentity : it->second.front();
}

std::vector<CResBuildingBase::Transform> CResBuildingBase::GetLocators(uint32_t kind) const {
  LoadLocators();
  const auto it = m_locators.find(kind);
  return it == m_locators.end() ? std::vector<Transform>() : it->second;
}

std::vector<CResBuildingBase::Transform> CResBuildingBase::GetWorkPositions() const {
  return RequiredLocators(kLocatorWork, "CResBuildingBase::GetWorkPositions");
}

std::vector<CResBuildingBase::Transform> CResBuildingBase::GetAttackPositionsRanged() const {
  return RequiredLocators(kLocatorAttackRanged, "CResBuildingBase::GetAttackPositionsRanged");
}

std::vector<CResBuildingBase::Transform> CResBuildingBase::GetFlamePositions() const {
  return RequiredLocators(kLocatorFlame, "CResBuildingBase::GetFlamePositions");
}

bool CResBuildingBase::IsTypeSetA(uint16_t type) {
  for (uint16_t t : {122, 156, 140, 196, 211, 185}) {
    if (t == type) return true;
  }
  return false;
}

bool CResBuildingBase::IsTypeSetB(uint16_t type) {
  for (uint16_t t : {120, 154, 138, 198, 167, 176}) {
    if (t == type) return true;
  }
  return false;
}

// Copies the list of a kind the caller expects to exist. The warning is logged on every call that
// misses, not just the first, and accessor only names the caller in it.
std::vector<CResBuildingBase::Transform> CResBuildingBase::RequiredLocators(uint32_t kind, const char* accessor) const {
  LoadLocators();
  const auto it = m_locators.find(kind);
  if (it == m_locators.end()) {
    // A data fault of one building, not a reason to stop the game.
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "Res", "%s: locator not found (BuildingType: %u)", accessor,
                                         unsigned(m_buildingType));
    return {};
  }
  return it->second;
}

void CResBuildingBase::LoadLocators() const {
  if (m_locatorsLoaded) return;
  // Set before the attempt, so a missing or broken file is tried once instead of being reopened by
  // every accessor call.
  m_locatorsLoaded = true;
  const std::string name = m_models.GetMainName();
  if (name.empty()) return;
  try {
    CFsFileInput file(name + ".drs");
    const CGeoResourceFile container(file);
    const uint32_t index = CGeoLocatorList::FindEntry(container);
    // Index 0 counts as no locator entry, and an entry without data is skipped too; both leave the
    // map empty.
    if (index == 0 || container.GetEntry(index).dataSize == 0) return;
    const std::unique_ptr<CBaseStreamInputSeekable> in = container.OpenStream(index);
    ReadLocatorList(*in, m_locators);
  } catch (const std::exception&) {
    // A missing or broken model file leaves the building with the locators
    // read so far; the accessors answer with their defaults.
  }
}
