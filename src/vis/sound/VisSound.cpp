/*
 * Joins the game world to the sound system: it owns four sound plug-ins, the weapon and figure
 * sound tables and the spoken answers to orders, and a single instance is reached through
 * GetVisSound. The constructor builds the plug-ins and AddPluginsToSoundSystem registers them.
 * UpdateAvatarPoint and UpdateListener, in that order, then set the points that the plug-ins and
 * the hearing test work from. Without a sound system the object still exists, but its playing
 * methods return without a sound.
 */
#include "vis/sound/VisSound.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <sstream>

#include <tinyxml.h>

#include "base/FsFileSystem.h"
#include "base/XmlFile.h"
#include "base/XmlHandle.h"
#include "gd/GdMain.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "gd/world/GdSpatialQuery.h"
#include "res/ResUnitID.h"
#include "snd/SndChannelManager.h"
#include "snd/SndMain.h"
#include "snd/SndMusicManager.h"
#include "snd/SndSfxManager.h"
#include "snd/SndVolumeControl.h"
#include "vis/base/VisRoomScene.h"
#include "vis/camera/VisCameraController.h"
#include "vis/sound/VisCharacterSoundSet.h"
#include "vis/sound/VisSoundAtmospherePlugin.h"
#include "vis/sound/VisSoundEffectPlugin.h"
#include "vis/sound/VisSoundLocationPlugin.h"
#include "vis/sound/VisSoundWorldPlugin.h"
#include "vis/scene/VisScene.h"

std::unique_ptr<CVisSound> CVisSound::s_instance;

namespace {

// The position in this table is the material number used in m_weapons, so the order must match the
// numbers given to PlayWeaponSound.
constexpr const char* kVisWeaponMaterialNames[kVisWeaponMaterialTypeCount] = {
    "kWeaponMaterialTypeNone",
    "kWeaponMaterialTypeSmallProjectileImpact",
    "kWeaponMaterialTypeLargeProjectileImpact",
    "kWeaponMaterialTypeSmallFireProjectileImpact",
    "kWeaponMaterialTypeLargeFireProjectileImpact",
    "kWeaponMaterialTypeSpearLance",
    "kWeaponMaterialTypeSpearHalberd",
    "kWeaponMaterialTypeSpearDagger",
    "kWeaponMaterialTypeSpearClaw",
    "kWeaponMaterialTypeHand",
    "kWeaponMaterialTypeSpearStaff",
    "kWeaponMaterialTypeSpearClub",
    "kWeaponMaterialTypeSpearHammer",
    "kWeaponMaterialTypeSpearMace",
    "kWeaponMaterialTypeSpearAxe",
    "kWeaponMaterialTypeSpearSmallSword",
    "kWeaponMaterialTypeSpearLargeSword",
    "kWeaponMaterialTypeSpearJaw",
};

constexpr const char* kVisDefaultCharacterFile = "base/sound/figure_human_worker.xml";
constexpr float kVisAckQuietRadius = 5.0f;
constexpr float kVisAckStrengthRadius = 15.0f;

// An unknown name gives kVisWeaponMaterialTypeCount, one past the last number, so its files go
// under a key that no listed material uses.
uint32_t WeaponMaterialIndex(const std::string& name) {
  for (uint32_t i = 0; i < kVisWeaponMaterialTypeCount; ++i)
    if (name == kVisWeaponMaterialNames[i]) return i;
  return kVisWeaponMaterialTypeCount;
}

}  // namespace

const CVisTime* CVisSound::GetClock() const { return VisTimeOf(m_scene); }

CVisSound::CVisSound(const SVisSoundContext& context)
    : m_sound(context.sound),
      m_game(context.game),
      m_scene(context.scene),
      m_analyser(context.analyser),
      m_localPlayer(context.localPlayer) {
  // Must come before LoadWeaponSoundSets, which returns at once while m_sfx is null.
  if (m_sound) m_sfx = &m_sound->GetSfxManager();
  // 1: the voices of the running game's mode.
  m_acks.Init(m_localPlayer && context.gameMode == 1 ? "addon2/sound/acknowledgement.xml"
                                                     : "base/sound/acknowledgement.xml");
  // 2: the debug page's registration waits for the debug overlay; its text
  // is GetDebugPageText.
  // 3: the plug-ins.
  if (m_sound) {
    m_location = std::make_unique<CVisSoundLocationPlugin>(*m_sound, *this);
    m_world = std::make_unique<CVisSoundWorldPlugin>(*m_sound, *this, m_game, m_analyser, m_localPlayer);
    m_atmosphere = std::make_unique<CVisSoundAtmospherePlugin>(*m_sound, *this);
    m_effect = std::make_unique<CVisSoundEffectPlugin>(*m_sound, *this, context.scene);
  }
  // 4.
  LoadWeaponSoundSets("./base/sound/weapons.xml");
  // 5-6.
  if (CConfig* config = CConfig::Instance()) {
    config->AddListener(this, "CVisSound::CVisSound");
    if (config->GetInt("VisSound", "OptionAckEnable", 1) == 0) m_ackOff = 1;
  }
}

CVisSound::~CVisSound() {
  // Figure sets that are still alive hold their own shared pointer, so a file in use outlives this
  // map.
  m_characterFiles.clear();
  if (m_sound) {
    // The sound system's list holds bare pointers to the plug-ins, so they are taken out before
    // they are deleted below.
    for (CSndPlugin* plugin : std::initializer_list<CSndPlugin*>{m_world.get(), m_atmosphere.get(), m_location.get(),
                                                                 m_effect.get()})
      m_sound->RemovePlugin(plugin);
  }
  m_world.reset();
  m_atmosphere.reset();
  m_location.reset();
  m_effect.reset();
  if (CConfig::HasInstance()) CConfig::Instance()->RemoveListener(this);
}

void CVisSound::AddPluginsToSoundSystem() {
  if (!m_sound) return;
  for (CSndPlugin* plugin : std::initializer_list<CSndPlugin*>{m_location.get(), m_world.get(), m_atmosphere.get(),
                                                               m_effect.get()}) {
    const std::vector<CSndPlugin*>& present = m_sound->GetPlugins();
    // A second call is harmless to the list: a plug-in already present is not added twice.
    if (std::find(present.begin(), present.end(), plugin) == present.end()) m_sound->AddPlugin(plugin);
  }
}

void CVisSound::UpdateListener(const CVisCameraController& camera) {
  const CGeoTransform& transform = camera.GetTransform();
  float rows[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) rows[r * 3 + c] = transform.rotation.m[r][c];
  UpdateListener(camera.GetPosition(), camera.GetFocus(), rows);
}

// The plug-ins get m_avatar as UpdateAvatarPoint last stored it, so that method has to run first
// if they are to work with this frame's position. Without a sound system m_listener stays
// unchanged too.
void CVisSound::UpdateListener(const CGeoVector3& eye, const CGeoVector3& focus, const float rows[9]) {
  if (!m_sound) return;
  const CGeoVector3 difference = focus - eye;
  const float d = difference.Length();
  // Halfway between the eye and what it looks at.
  if (d > 1.1920929e-7f) {
    // With the eye at (0, 10, 0) and the focus at the origin, d is 10, half is 5 and the listener
    // stands at (0, 5, 0).
    const float half = d / 2.0f;
    m_listener = CGeoVector3(eye.x + difference.x / d * half, eye.y + difference.y / d * half,
                             eye.z + difference.z / d * half);
  } else {
    m_listener = eye + difference;
  }
  if (CSndListener* listener = m_sound->GetListener()) {
    float values[12];
    for (int i = 0; i < 9; ++i) values[i] = rows[i];
    values[9] = m_listener.x;
    values[10] = m_listener.y;
    values[11] = m_listener.z;
    listener->Set(values);
  }
  if (m_atmosphere) m_atmosphere->SetPoints(focus, m_avatar);
  if (m_location) m_location->SetTestPoint(m_avatar);
  if (m_effect) m_effect->SetListenerPoint(m_listener);
}

void CVisSound::UpdateAvatarPoint() {
  if (!m_localPlayer || !m_game) return;
  // When the avatar's entity is gone or is no figure, m_avatar keeps the last known position.
  CGdEntity* avatar = m_game->GetIdAdministration().GetEntity(m_localPlayer->GetAvatar().figure);
  if (avatar && avatar->GetCategory() == kGdCategoryFigure)
    m_avatar = static_cast<CGdEntityPositioned*>(avatar)->GetPosition();
}

// Measured from the listener point halfway to the focus, not from the camera. Both sides are
// squared, so no root is needed.
bool CVisSound::IsInHearingRange(float x, float y, float z) const {
  const CGeoVector3 d = CGeoVector3(x, y, z) - m_listener;
  return d.Dot(d) < kHearingRange * kHearingRange;
}

void CVisSound::LoadWeaponSoundSets(const std::string& path) {
  if (!m_sfx) return;
  try {
    if (!CFsFileSystem::Instance()->FileExists(path)) return;
    CXmlFile file(path);
    if (!file.IsLoaded()) return;
    CXmlHandle root(file);
    if (!root.ToElement("weaponSoundSet")) return;
    root.GetAttribute("volume", m_weaponVolume);
    root.GetAttribute("min", m_weaponMin);
    root.GetAttribute("max", m_weaponMax);
    root.GetAttribute("pitchRandom", m_weaponPitchRandom);
    CXmlHandle material(root);
    if (!material.ToFirstChild()) return;
    do {
      if (material.IsComment() || !material.GetNode()->ToElement()) continue;
      std::string action;
      material.GetAttribute("action", action);
      const uint32_t type = WeaponMaterialIndex(material.GetName());
      CXmlHandle files(material);
      if (!files.ToFirstChild()) continue;
      VisReadWeightedFileList(files, m_weapons,
                              std::make_pair(type, action == "hit" ? uint32_t(kVisWeaponActionHit)
                                                                   : uint32_t(kVisWeaponActionOther)));
    } while (material.ToNext());
  } catch (const std::exception&) {
    // An unreadable file leaves the table as far as it was read: hits are silent.
  }
}

const TVisWeightedFiles* CVisSound::FindWeaponSounds(uint32_t materialType, uint32_t action) const {
  auto it = m_weapons.find({materialType, action});
  return it == m_weapons.end() ? nullptr : &it->second;
}

void CVisSound::PlayWeaponSound(const CGeoVector3& position, uint32_t materialType, uint32_t action) {
  if (!m_sfx) return;
  const TVisWeightedFiles* files = FindWeaponSounds(materialType, action);
  if (!files) return;
  const SVisWeightedFile* file = VisPickWeightedFile(*files, m_random);
  if (!file) return;
  // The maximum distance goes in before the minimum, as in the call for figure sounds.
  m_sfx->PlaySound3D(SndPackTag("weap"), file->file, position.x, position.y, position.z, m_weaponMax, m_weaponMin, 1,
                     m_weaponVolume, 1.0f, 2);
}

void CVisSound::CreateEffectSound(uint32_t tag, const CFxNodeMaster& effect, CDrwNode& node) {
  if (m_effect) m_effect->CreateSoundSphere(tag, effect, node);
}

// An empty path means the default figure file. A file that does not exist is cached too, as an
// empty object, so it is looked for once and its sets stay silent. The key is the name as written,
// so two spellings of one path load the file twice.
std::shared_ptr<const CVisCharacterSoundFile> CVisSound::ShareCharacterSoundFile(const std::string& path) {
  const std::string name = path.empty() ? std::string(kVisDefaultCharacterFile) : path;
  auto it = m_characterFiles.find(name);
  if (it != m_characterFiles.end()) return it->second;
  auto file = std::make_shared<CVisCharacterSoundFile>();
  if (CFsFileSystem::Instance()->FileExists(name)) file->Load(name);
  return m_characterFiles.emplace(name, std::move(file)).first->second;
}

// Without the world plug-in there is no opening music to wait for, so the answer is true.
bool CVisSound::IsOpeningMusicDone() const { return !m_world || m_world->IsOpeningNearlyOver(); }

void CVisSound::ResumeMusicPlugins() {
  if (m_world) m_world->Resume();
  if (m_location) m_location->Resume();
}

uint32_t CVisSound::GetFigureStrength(const CGdEntity& entity, bool hostile) const {
  if (entity.GetCategory() != kGdCategoryFigure || !entity.IsAlive()) return 0;
  const auto& figure = static_cast<const CGdFigure&>(entity);
  const CGdAspectHealth* health = figure.GetAspectHealth();
  if (!health) return 0;
  const uint32_t local = m_localPlayer ? m_localPlayer->GetId() : 0;
  const bool own = figure.GetOwner() == local;
  // With hostile set, figures the local player does not own count, otherwise only the player's
  // own. An ally's figure passes as hostile here, so the caller tests the team relation first.
  if (hostile == own) return 0;
  // Health counts in whole hundreds: level 10 with health 250 gives 10 * 2 = 20, or 2 for a
  // worker, and health below 100 gives 0.
  uint32_t strength = uint32_t(figure.GetLevel()) * (static_cast<uint32_t>(static_cast<int32_t>(health->GetCurrent())) / 100u);
  if (figure.GetTask() == CGdFigure::kTaskWorker) strength /= 10;
  return strength;
}

// Goes in three steps: a walk over the selection finds its centre and who could speak, then one
// speaker is chosen, then own and enemy strength decide the kind of answer.
void CVisSound::PlayOrderAcknowledgement(const std::vector<uint32_t>& selection, const CGeoVector3& target,
                                         uint32_t setKind, bool targetVisible) {
  if (m_ackOff || !m_sfx || !m_game) return;
  CGdIdAdministration& ids = m_game->GetIdAdministration();
  std::vector<std::pair<uint32_t, uint32_t>> speakers;  // unit kind, unit id
  std::map<uint32_t, uint32_t> counts;
  bool avatar = false, avatarFemale = false, onlySpecial = true;
  double sumX = 0.0, sumZ = 0.0;
  uint32_t counted = 0;
  for (uint32_t id : selection) {
    CGdEntity* entity = ids.GetEntity(id);
    if (!entity) continue;
    auto* positioned = dynamic_cast<CGdEntityPositioned*>(entity);
    if (!positioned) continue;
    sumX += positioned->GetPosition().x;
    sumZ += positioned->GetPosition().z;
    // Entities that are no figures still shift the centre, but cannot speak.
    ++counted;
    if (entity->GetCategory() != kGdCategoryFigure) continue;
    const auto* figure = static_cast<const CGdFigure*>(entity);
    if (figure->GetTask() == CGdFigure::kTaskAvatar) {
      if (!avatar) avatarFemale = (figure->GetFlags() & CGdFigure::kFlagFemale) != 0;
      avatar = true;
    }
    // Holds until the first NPC or ordinary RTS unit. After that the speakers list is no longer
    // used, so nothing more is collected.
    if (onlySpecial) {
      const uint32_t kind = figure->GetUnitKind();
      if (kind == CResUnitID::kKindNPC || (kind == CResUnitID::kKindRTS && !figure->IsSpecialUnitType()))
        onlySpecial = false;
      else if (figure->GetTask() != CGdFigure::kTaskAvatar)
        speakers.emplace_back(kind, figure->GetUnitId());
    }
    if (figure->GetUnitKind() == CResUnitID::kKindRTS) ++counts[figure->GetUnitId()];
  }
  if (counted == 0) return;
  const float cx = static_cast<float>(sumX / counted), cz = static_cast<float>(sumZ / counted);
  const float dx = cx - target.x, dz = cz - target.z;
  // An order to a place within 5 of the selection's centre gets no answer: dx = 3 and dz = 3 give
  // 18, below 25. Height plays no part.
  if (dx * dx + dz * dz < kVisAckQuietRadius * kVisAckQuietRadius) return;

  // The speaker first: a pair of single army units answers at once.
  SVisAckKey key;
  // The avatar speaks before anyone else, a special unit only if no ordinary one is selected, and
  // otherwise the most numerous RTS unit type.
  if (avatar) {
    key.category = CResUnitID::kKindAvatar;
    key.unitId = m_localPlayer && avatarFemale ? 1u : 0u;
  } else if (onlySpecial) {
    if (speakers.empty()) return;
    const auto& speaker = speakers[static_cast<size_t>(m_random.NextInt(0, int32_t(speakers.size()) - 1))];
    key.category = static_cast<uint8_t>(speaker.first);
    key.unitId = speaker.second;
  } else if (!counts.empty()) {
    // A tie goes to the lowest unit id, since the map is ordered and only a greater count replaces
    // best.
    auto best = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
      if (it->second > best->second) best = it;
    key.category = CResUnitID::kKindRTS;
    key.unitId = best->first;
    if (best->second == 1) {
      m_acks.Play(*this, SVisAckKey{kVisAckPlain, 0, CResUnitID::kKindRTS, best->first});
      return;
    }
  }

  uint64_t enemy = 0, own = 0;
  const uint8_t localTeam = m_localPlayer ? m_localPlayer->GetTeam() : 255;
  const CGdTeamManager* teams = ids.GetTeamManager();
  // An unseen target adds no enemies, so the answer does not give hidden ones away.
  if (targetVisible) {
    CGdSpatialQuery query;
    query.QueryCircleAt(target, kVisAckStrengthRadius, SGdCategoryMask::Of(kGdCategoryFigure));
    while (CGdEntityPositioned* found = query.Next())
      if (found->GetCategory() == kGdCategoryFigure && GdIsHostileRelation(teams->GetRelation(localTeam, found->GetTeam())))
        enemy += GetFigureStrength(*found, true);
  }
  // Avoids a division by 0; the own strength then becomes the ratio itself.
  if (enemy == 0) enemy = 1;
  {
    // The player's own figures within 15 of the selection's centre count, selected or not.
    CGdSpatialQuery query;
    query.QueryCircleAt(CGeoVector3(cx, target.y, cz), kVisAckStrengthRadius, SGdCategoryMask::Of(kGdCategoryFigure));
    while (CGdEntityPositioned* found = query.Next()) own += GetFigureStrength(*found, false);
  }
  // The division is done in whole numbers: own 700 against enemy 200 gives 3, and an own strength
  // below the enemy's gives 0 and so no answer.
  const float ratio = static_cast<float>(own / enemy);
  if (ratio < 0.5f) return;
  key.setKind = setKind;
  // Ratios 1 and 2 give type 2, 3 to 6 type 1 and 7 to 13 type 0. From 14 on the plain set
  // replaces the caller's, and the type stays as constructed.
  if (ratio < 3.0f) key.type = 2;
  else if (ratio < 7.0f) key.type = 1;
  else if (ratio < 14.0f) key.type = 0;
  else key.setKind = kVisAckPlain;
  m_acks.Play(*this, key);
}

std::string CVisSound::GetStatisticsText() const {
  if (!m_sound || !m_sound->IsStarted() || !m_sound->GetChannelManager()) return {};
  std::ostringstream header, out2d, out3d, outStream;
  m_sound->GetChannelManager()->Report(header, out2d, out3d, outStream);
  return header.str() + "\n" + out2d.str() + "\n" + out3d.str() + "\n" + outStream.str();
}

std::string CVisSound::GetDebugPageText() const {
  if (!m_sound) return {};
  return std::string("SOUND DEBUG\ncurrent Track: ") +
         CSndMusicManager::GetKindName(m_sound->GetMusicManager().GetCurrentKind()) + "\n" +
         (m_atmosphere ? m_atmosphere->GetStatusText() : std::string()) + "\n" +
         (m_location ? m_location->GetStatusText() : std::string()) + "\n" + GetStatisticsText();
}

CVisSound* CreateVisSound(const SVisSoundContext& context) {
  // The old instance goes first, so its plug-ins and config listener are removed before the new
  // constructor adds its own; assignment alone would build the new one before deleting the old.
  // Until that constructor returns, GetVisSound gives null, so the plug-ins being built must use
  // the reference passed to them.
  CVisSound::s_instance.reset();
  CVisSound::s_instance = std::make_unique<CVisSound>(context);
  return CVisSound::s_instance.get();
}

void DestroyVisSound() { CVisSound::s_instance.reset(); }

// Null before CreateVisSound and after DestroyVisSound, so callers have to test it. The pointer
// stays owned by s_instance and must not be kept across either call.
CVisSound* GetVisSound() { return CVisSound::s_instance.get(); }
