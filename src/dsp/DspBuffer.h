#pragma once
// The buffer manager as the device-independent vertex and index classes see
// it: integer handles into the back end's tables of hardware buffers.

#include <cstdint>

class CDspBuffer {
 public:
  virtual bool CreateVertexBuffer(uint64_t byteSize, uint32_t unused, uint32_t usage, uint32_t stride,
                                  int32_t& handle) = 0;
  virtual bool LockVertexBuffer(int32_t handle, void*& data, uint32_t offset, uint32_t size, bool discard) = 0;
  virtual void UnlockVertexBuffer(int32_t handle) = 0;
  virtual void ReleaseVertexBuffer(int32_t handle) = 0;
  virtual bool CreateIndexBuffer(uint64_t indexCount, bool bits32, uint32_t usage, int32_t& handle) = 0;
  virtual bool LockIndexBuffer(int32_t handle, void*& data, uint32_t offset, uint32_t size, bool discard) = 0;
  virtual void UnlockIndexBuffer(int32_t handle) = 0;
  virtual void ReleaseIndexBuffer(int32_t handle) = 0;
  virtual void OptimizeIndices(int32_t handle, uint32_t vertexCount) = 0;
  virtual ~CDspBuffer();

  // The buffer manager of the device, or null.
  static CDspBuffer* Get() { return s_instance; }

 protected:
  CDspBuffer();

 private:
  static CDspBuffer* s_instance;
};

// Usage bits of buffers and textures.
enum EDspUsageFlags : uint32_t {
  kDspUsageDynamic = 0x1,
  kDspUsageWriteOnly = 0x2,
  kDspUsageSystemMemory = 0x4,
  kDspUsageDefaultPool = 0x8,
  kDspUsageNoOverwrite = 0x10,
  kDspUsageRenderTarget = 0x20,
  kDspUsageAutoMipmaps = 0x40,
  // The dynamic buffers of the display core: dynamic, write-only, default pool, appended.
  kDspUsageDynamicAppend = 27,
};
