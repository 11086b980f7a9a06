#pragma once
// Base of the per-type material handlers: each registers itself with the
// display main by name, only so that the display main can tell it of a
// restored device and destroy it at shutdown.

#include <cstdint>
#include <string>

class CDspMaterialHandler {
 public:
  // Registers with the display main when one exists; keeps id -1 when the
  // registry is full or there is none.
  explicit CDspMaterialHandler(std::string name);
  virtual ~CDspMaterialHandler();
  CDspMaterialHandler(const CDspMaterialHandler&) = delete;
  CDspMaterialHandler& operator=(const CDspMaterialHandler&) = delete;

  // Slot 0: deletes the handler (and clears its instance accessor).
  virtual void DestroyInstance() { delete this; }
  // Slot 1: creates the handler's own device resources (after a reset too).
  virtual void CreateResources() {}

  int32_t GetId() const { return m_id; }
  const std::string& GetName() const { return m_name; }
  // The display main forgets the handler before destroying it.
  void DetachFromDisplay() { m_id = -1; }

 private:
  std::string m_name;
  int32_t m_id = -1;
};
