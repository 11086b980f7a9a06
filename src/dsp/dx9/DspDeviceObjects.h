#pragma once
// The device-wide objects of the back end, each behind one slot that device
// creation, release (before a reset), restore (after it) and shutdown walk in
// their fixed orders. Tests put recording slots in their place to see the
// orders; a slot replaced by nothing becomes an empty one.

#include <cstdint>

class CDspBaseMainDX9;

enum class EDspDeviceObject : uint32_t {
  RenderState,
  ShaderTable,
  TextureManager,
  BufferManager,
  DepthSurface,
  AccumulationTargets,  // with the "Accu" view
  DynamicMesh,
  PostEffects,
  Views,
  Handlers,
  Count
};
inline constexpr uint32_t kDspDeviceObjectCount = static_cast<uint32_t>(EDspDeviceObject::Count);
const char* DspDeviceObjectName(EDspDeviceObject object);

class IDspDeviceObjectSlot {
 public:
  virtual ~IDspDeviceObjectSlot() = default;
  // A device was created (anew): make the object for it.
  virtual void Create(CDspBaseMainDX9& /*main*/) {}
  // Before a reset: give back what lives in the device's default pool.
  virtual void Release(CDspBaseMainDX9& /*main*/) {}
  // After a reset: make it again.
  virtual void Restore(CDspBaseMainDX9& /*main*/) {}
  // The display main goes: destroy the object.
  virtual void Shutdown(CDspBaseMainDX9& /*main*/) {}
};
