#pragma once
// The effect player: interface clicks, weapon hits, building and figure
// sounds (2D or at a place in the world) and looping ambience. Every sound
// it starts gets a handle (a positive number, never reused in a run) by
// which the caller stops it or finds its channel.

#include <cstdint>
#include <map>
#include <string>

class CSndChannel;
class CSndMain;

class ISndSfxManager {
 public:
  virtual ~ISndSfxManager() = default;
  // Tag: four letters packed (SndPackTag). Handle or 0.
  virtual uint32_t PlaySound2D(uint32_t tag, const std::string& fileName, int32_t loops) = 0;
  virtual uint32_t PlaySound3D(uint32_t tag, const std::string& fileName, float x, float y, float z, float maxDistance,
                               float minDistance, int32_t loops, float volume, float rate, int32_t playMode) = 0;
  // Endless with loop count 0. Returns a number even when nothing played
  // (it then names no sound).
  virtual uint32_t PlayAmbience(uint32_t tag, const std::string& fileName, int32_t loops, float volume) = 0;
};

class CSndSfxManager final : public ISndSfxManager {
 public:
  explicit CSndSfxManager(CSndMain& owner) : m_owner(owner) {}

  uint32_t PlaySound2D(uint32_t tag, const std::string& fileName, int32_t loops) override;
  uint32_t PlaySound3D(uint32_t tag, const std::string& fileName, float x, float y, float z, float maxDistance,
                       float minDistance, int32_t loops, float volume, float rate, int32_t playMode) override;
  uint32_t PlayAmbience(uint32_t tag, const std::string& fileName, int32_t loops, float volume) override;
  // Fades the sound out over the time (0: silent at once, still playing);
  // unknown handles are ignored.
  void StopSound(uint32_t handle, uint32_t fadeOutMs);
  CSndChannel* GetChannel(uint32_t handle) const;
  // Forgets the handles whose channels no longer play.
  void Update();
  size_t GetHandleCount() const { return m_channels.size(); }

 private:
  CSndMain& m_owner;
  std::map<uint32_t, CSndChannel*> m_channels;
  uint32_t m_counter = 0;
};
