/*
 * Ties a sound to a scene node: the node enters the scene's index when built, and UpdateSound then
 * decides on each call whether to start, move, stop or delete it. m_playing says whether a sound
 * was started and not yet stopped, while m_handle names it to the sound effect manager, 0 meaning
 * none. The constructor starts nothing; the first update within hearing does.
 */
#include "vis/sound/VisSoundNode.h"

#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "dsp/drw/DrwNodeLink.h"
#include "dsp/drw/DrwRenderScene.h"
#include "snd/SndChannel.h"
#include "snd/SndMain.h"
#include "snd/SndSfxManager.h"
#include "vis/base/VisDisplaySettings.h"

namespace {

// Fog visibility below this counts as hidden. A scene without fog of war yields 255, so it never
// hides a sound.
constexpr uint32_t kVisSoundFogVisible = 128;

CGeoBox SoundNodeBox(const CGeoVector3& p) { return CGeoBox(p.x - 0.5f, p.y - 0.5f, p.z - 0.5f, p.x + 0.5f, p.y + 0.5f, p.z + 0.5f); }

}  // namespace

CVisSoundNode::CVisSoundNode(IDrwRenderScene* scene, CSndMain* sound, CDrwNode* parent, const std::string& file,
                             uint32_t tag, float maxDistance, float minDistance, int32_t loops)
    : CDrwNode(scene, parent ? new CDrwNodeLinkDefault(parent) : nullptr),
      m_file(file),
      m_sound(sound),
      m_maxDistance(maxDistance),
      m_minDistance(minDistance),
      m_loops(loops),
      m_tag(tag) {
  // The box is taken from the world position, which already includes the parent's place through
  // the link. m_indexed remembers the entry, so that moving and removing it are skipped for a node
  // built without a scene.
  if (scene) {
    scene->AddIndexItem(this, kIndexList, SoundNodeBox(GetSoundPosition()));
    m_indexed = true;
  }
}

CVisSoundNode::~CVisSoundNode() {
  // Stopping here keeps a running sound from outliving its node, whichever way the node is
  // deleted.
  if (m_sound && m_handle) m_sound->GetSfxManager().StopSound(m_handle, 1);
  m_playing = 0;
  if (m_indexed && GetContext()) GetContext()->RemoveIndexItem(this, kIndexList);
}

CGeoVector3 CVisSoundNode::GetSoundPosition() const { return GetWorldTransform().translation; }

void CVisSoundNode::Start() {
  if (!m_sound) return;
  const CGeoVector3 p = GetSoundPosition();
  m_handle = m_sound->GetSfxManager().PlaySound3D(m_tag, m_file, p.x, p.y, p.z, m_maxDistance, m_minDistance, m_loops,
                                                  m_volume, 1.0f, m_loops == 0 ? 0 : 2);
  m_playing = 1;
}

void CVisSoundNode::Stop() {
  if (m_sound && m_handle) m_sound->GetSfxManager().StopSound(m_handle, 1);
  m_playing = 0;
}

void CVisSoundNode::MoveInIndex() {
  if (m_indexed && GetContext()) GetContext()->MoveIndexItem(this, kIndexList, SoundNodeBox(GetSoundPosition()));
}

bool CVisSoundNode::UpdateSound(const CGeoVector3& listener) {
  const CGeoVector3 p = GetSoundPosition();
  // The parent may have moved since the last update, so the index box is brought up to date even
  // while the node is silent.
  MoveInIndex();
  if (m_playing) {
    CSndChannel* channel = m_sound ? m_sound->GetSfxManager().GetChannel(m_handle) : nullptr;
    if (!channel) {
      // Ended, or its channel was taken: a finite sound is done; an endless
      // one turns silent and starts again below while it can be heard.
      if (!IsEndless()) {
        // The channel is already gone, so the handle is cleared to keep the destructor from
        // stopping it again.
        m_handle = 0;
        delete this;
        return false;
      }
      m_playing = 0;
      m_handle = 0;
    } else {
      if (auto* positioned = dynamic_cast<CSndChannel3d*>(channel)) positioned->SetPosition(p.x, p.y, p.z);
    }
  }
  const IDrwRenderScene* scene = GetContext();
  const uint32_t fog = scene && scene->HasFogOfWar() ? scene->GetFogOfWarVisibility(p) : 255u;
  const bool hidden = !IsAudible(listener) || (fog < kVisSoundFogVisible && VisFogOfWarDisplayed());
  // A finite sound that is out of range or fogged at its very first update is deleted without
  // having played. Here the handle is left set, and the destructor stops a sound still running.
  if (hidden) {
    if (!IsEndless()) {
      delete this;
      return false;
    }
    if (m_playing) Stop();
    return true;
  }
  if (!m_playing) Start();
  return true;
}

bool CVisSoundSphere::IsAudible(const CGeoVector3& listener) const {
  const CGeoVector3 p = GetSoundPosition();
  const float dx = p.x - listener.x, dz = p.z - listener.z;
  // Comparing squares avoids a root. With a radius of 10, offsets of 6 and 8 give 100, which is
  // not below 100, so the sound is not heard.
  return dx * dx + dz * dz < GetMaxDistance() * GetMaxDistance();
}

void CVisSoundSphere::SetPosition(const CGeoVector3& point) {
  // The transform must be set first, since the index box is computed from the resulting world
  // position.
  SetLocalTransform(CGeoTransform(CGeoMatrix33(), point));
  MoveInIndex();
}
