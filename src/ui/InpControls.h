#pragma once
// The input device interface: keyboard and mouse read once per frame.

#include <cstdint>

namespace Input {

class CControls {
 public:
  virtual ~CControls() = default;
  // Reads the keyboard state and the mouse data of this frame.
  virtual void Poll() = 0;
  virtual void SetMouseSensitivity(float sensitivity) = 0;
  // Acquires the devices when true, releases them when false.
  virtual void SetActive(bool active) = 0;
  virtual bool IsActive() const = 0;
  virtual void SetDoublePressTime(float seconds) = 0;
  virtual float GetDoublePressTime() const = 0;
  virtual void SetDoubleClickDistance(uint32_t distance) = 0;
};

}  // namespace Input
