#pragma once
// The sounds of a figure's animations (steps, swings) by the phase of the
// current cycle. The sound layer's character sets are not in this program
// yet: this one records what the animation system asks of it.

#include <cstdint>
#include <string>

#include "base/GeoVector3.h"

class CVisCharacterSoundSet {
 public:
  explicit CVisCharacterSoundSet(const std::string& name) : m_name(name) {}
  virtual ~CVisCharacterSoundSet() = default;

  // Back to the start of no entry.
  virtual void Reset() {
    ++m_resets;
    m_entry.clear();
  }
  // The entry named like an animation; empty: none.
  virtual void SetCurrentEntry(const std::string& animation) { m_entry = animation; }
  // Advances with the cycle's phase at the figure's position.
  virtual void Update(float phase, const CGeoVector3& position) {
    ++m_updates;
    m_phase = phase;
    m_position = position;
  }

  const std::string& GetName() const { return m_name; }
  const std::string& GetCurrentEntry() const { return m_entry; }
  uint32_t GetResetCount() const { return m_resets; }
  uint32_t GetUpdateCount() const { return m_updates; }
  float GetLastPhase() const { return m_phase; }
  const CGeoVector3& GetLastPosition() const { return m_position; }

 private:
  std::string m_name;
  std::string m_entry;
  uint32_t m_resets = 0;
  uint32_t m_updates = 0;
  float m_phase = 0.0f;
  CGeoVector3 m_position;
};
