/*
 * Turns sound requests of the visual world into lines of text, appended to m_calls in the order
 * they arrive. UpdateListener moves the listener point, which serves the hearing test; no play
 * method here applies that test, so distant requests are recorded too. One instance sits behind
 * g_visSound, and GetVisSound gives null before CreateVisSound and after DestroyVisSound.
 */
#include "vis/core/VisSound.h"

#include <cstdio>
#include <memory>

#include "dsp/drw/DrwNode.h"
#include "fx/FxNodeMaster.h"
#include "vis/camera/VisCameraController.h"
#include "vis/core/VisMain.h"
#include "vis/core/VisManager.h"

namespace {

std::unique_ptr<CVisSound> g_visSound;

// %g keeps six significant digits, so 1234.567 is written as 1234.57; comparisons of recorded
// lines have to allow for that.
std::string Point(const CGeoVector3& p) {
  char text[96];
  std::snprintf(text, sizeof text, "%g %g %g", double(p.x), double(p.y), double(p.z));
  return text;
}

}  // namespace

CVisSound::CVisSound(CSndMain* sound, CGdMain* game, CVisScene* scene, CLogCheckBattleAnalyser* analyser)
    : m_sound(sound), m_game(game), m_scene(scene), m_analyser(analyser) {
  CConfig::Instance()->AddListener(this, "CVisSound::CVisSound");
}

CVisSound::~CVisSound() {
  // The config holds a pointer to this listener, so it must be taken out before the object goes,
  // but only while the config still exists.
  if (CConfig::HasInstance()) CConfig::Instance()->RemoveListener(this);
}

void CVisSound::UpdateListener(const CVisCameraController& camera) { m_listener = camera.GetPosition(); }

bool CVisSound::IsInHearingRange(float x, float y, float z) const {
  // Compares squares to spare the root. With the listener at the origin, (48, 64, 0) gives 2304 +
  // 4096 = 6400, which is not below 80 * 80, so a point at exactly 80 is out of range.
  const CGeoVector3 d = CGeoVector3(x, y, z) - m_listener;
  return d.Dot(d) < kHearingRange * kHearingRange;
}

void CVisSound::PlayWeaponSound(const CGeoVector3& position, uint32_t materialType, uint32_t action) {
  m_calls.push_back("weapon " + std::to_string(materialType) + " " + std::to_string(action) + " at " +
                    Point(position));
}

void CVisSound::PlayImpactSound(const CGeoVector3& position, uint32_t soundKind, uint32_t targetKind) {
  m_calls.push_back("impact " + std::to_string(soundKind) + " " + std::to_string(targetKind) + " at " +
                    Point(position));
}

void CVisSound::CreateEffectSound(const std::string& tag, const std::string& description) {
  m_calls.push_back("effect " + tag + " " + description);
}

void CVisSound::PlayEffectSound(uint32_t category, const CFxNodeMaster& effect, const CDrwNode& node) {
  if (effect.GetSoundFile().empty() || effect.GetVariants().GetVariants().empty()) return;
  CVisManager* manager = CVisManager::Instance();
  CVisMain* main = manager ? manager->GetVisMain() : nullptr;
  if (!main) return;
  // The draw comes after the early returns, so an effect without a sound does not touch the shared
  // generator.
  const std::string variant = effect.GetVariants().GetRandom(main->GetRandom());
  if (variant.empty()) return;
  char code[16];
  std::snprintf(code, sizeof code, "%08x", category);
  m_calls.push_back(std::string("effect ") + code + " " + variant + " at " + Point(node.GetWorldTransform().translation));
}

void CVisSound::PlayOrderAcknowledgement(const std::vector<uint32_t>& selection, const CGeoVector3& target,
                                         uint32_t setKind) {
  // Ids 7 and 9 with set kind 2 at (1, 0, 3) give "acknowledge 2 at 1 0 3 for 7 9"; an empty
  // selection is still recorded and ends in "for".
  std::string line = "acknowledge " + std::to_string(setKind) + " at " + Point(target) + " for";
  for (uint32_t id : selection) line += " " + std::to_string(id);
  m_calls.push_back(line);
}

void CVisSound::ResumeMusicPlugins() { m_calls.push_back("resume music"); }

CVisSound* CreateVisSound(CSndMain* sound, CGdMain* game, CVisScene* scene, CLogCheckBattleAnalyser* analyser) {
  // The new layer is built before the assignment deletes the old one, so pointers from an earlier
  // GetVisSound dangle afterwards.
  g_visSound = std::make_unique<CVisSound>(sound, game, scene, analyser);
  return g_visSound.get();
}

void DestroyVisSound() { g_visSound.reset(); }

CVisSound* GetVisSound() { return g_visSound.get(); }
