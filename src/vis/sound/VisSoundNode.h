#pragma once
// A scene node that plays a positioned sound at its own place while the
// listener can hear it and the fog of war does not hide it. Endless sounds
// stop out of range and start again when they return; sounds with a loop
// count delete their node when they end or leave range. The nodes stand in
// the scene's third index list, where the effect plug-in finds them.

#include <cstdint>
#include <string>

#include "dsp/drw/DrwNode.h"

class CSndMain;

class CVisSoundNode : public CDrwNode {
 public:
  // The scene index list the sound nodes stand in (mask 4).
  static constexpr uint32_t kIndexList = 2;

  CVisSoundNode(IDrwRenderScene* scene, CSndMain* sound, CDrwNode* parent, const std::string& file, uint32_t tag,
                float maxDistance, float minDistance, int32_t loops);
  ~CVisSoundNode() override;

  virtual void Start();
  virtual void Stop();
  virtual bool IsAudible(const CGeoVector3& /*listener*/) const { return false; }
  bool IsEndless() const { return m_loops == 0; }
  bool IsPlaying() const { return m_playing != 0; }
  virtual void SetPosition(const CGeoVector3& point) = 0;
  // False when the node has deleted itself (then it must not be touched).
  bool UpdateSound(const CGeoVector3& listener);

  void SetVolume(float volume) { m_volume = volume; }
  float GetVolume() const { return m_volume; }
  uint32_t GetHandle() const { return m_handle; }
  uint32_t GetTag() const { return m_tag; }
  const std::string& GetFile() const { return m_file; }
  float GetMaxDistance() const { return m_maxDistance; }
  float GetMinDistance() const { return m_minDistance; }
  int32_t GetLoopCount() const { return m_loops; }
  CGeoVector3 GetSoundPosition() const;

 protected:
  // The node's box in the index list follows its world position.
  void MoveInIndex();

 private:
  std::string m_file;
  CSndMain* m_sound;
  int32_t m_playing = 0;
  uint32_t m_handle = 0;
  float m_maxDistance;
  float m_minDistance;
  float m_volume = 1.0f;
  int32_t m_loops;
  uint32_t m_tag;
  bool m_indexed = false;
};

// A spherical sound node: heard within its radius (the maximum distance)
// on the ground, the height not counting, at its parent's place or where it
// is put.
class CVisSoundSphere : public CVisSoundNode {
 public:
  using CVisSoundNode::CVisSoundNode;
  // Strictly inside the radius, measured in x and z.
  bool IsAudible(const CGeoVector3& listener) const override;
  bool IsInRange(const CGeoVector3& listener) const { return IsAudible(listener); }
  float GetRadius() const { return GetMaxDistance(); }
  // Unturned at the point; its box moves in the sound list of the index.
  void SetPosition(const CGeoVector3& point) override;
};
