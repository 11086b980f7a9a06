#pragma once
// The back end's buffer manager: vertex and index buffers of the device
// behind integer handles. Default-pool and system-memory buffers are released
// before a device reset and made anew after it under the same handles.

#include <cstdint>

#include "dsp/DspBuffer.h"
#include "dsp/DspHandleTable.h"

class IDspDevice9;
class IDspVertexBuffer9;
class IDspIndexBuffer9;

class CDspBufferDX9 final : public CDspBuffer {
 public:
  static constexpr uint32_t kCapacity = 5000;
  // Larger buffers are refused.
  static constexpr uint64_t kMaxBytes = uint64_t{1} << 31;

  explicit CDspBufferDX9(IDspDevice9* device);
  ~CDspBufferDX9() override;

  bool CreateVertexBuffer(uint64_t byteSize, uint32_t unused, uint32_t usage, uint32_t stride,
                          int32_t& handle) override;
  bool LockVertexBuffer(int32_t handle, void*& data, uint32_t offset, uint32_t size, bool discard) override;
  void UnlockVertexBuffer(int32_t handle) override;
  void ReleaseVertexBuffer(int32_t handle) override;
  bool CreateIndexBuffer(uint64_t indexCount, bool bits32, uint32_t usage, int32_t& handle) override;
  bool LockIndexBuffer(int32_t handle, void*& data, uint32_t offset, uint32_t size, bool discard) override;
  void UnlockIndexBuffer(int32_t handle) override;
  void ReleaseIndexBuffer(int32_t handle) override;
  void OptimizeIndices(int32_t handle, uint32_t vertexCount) override;

  bool SetStreamSource(IDspDevice9* device, int32_t handle, uint32_t stream, uint32_t offset, uint32_t stride);
  bool SetIndices(IDspDevice9* device, int32_t handle);

  // Around a device reset.
  void ReleaseDeviceBuffers();
  void RestoreDeviceBuffers(IDspDevice9* device);

  static CDspBufferDX9* Get() { return static_cast<CDspBufferDX9*>(CDspBuffer::Get()); }

  struct SVertexEntry {
    IDspVertexBuffer9* buffer = nullptr;
    uint32_t vertexCount = 0;
    uint32_t stride = 0;
    uint32_t lockFlags = 0;
    uint32_t usage = 0;
    bool locked = false;
  };
  struct SIndexEntry {
    IDspIndexBuffer9* buffer = nullptr;
    bool bits32 = false;
    uint32_t usage = 0;
    uint32_t lockFlags = 0;
    uint32_t triangleCount = 0;
    uint32_t byteSize = 0;
    uint32_t format = 0;
    bool locked = false;
  };
  const SVertexEntry* GetVertexEntry(int32_t handle) const { return m_vertices.Get(handle); }
  const SIndexEntry* GetIndexEntry(int32_t handle) const { return m_indices.Get(handle); }

 private:
  IDspDevice9* m_device;
  CDspHandleTable<SVertexEntry> m_vertices{kCapacity};
  CDspHandleTable<SIndexEntry> m_indices{kCapacity};
};

// The device's usage bits, pool and default lock flags of our usage word.
uint32_t DspTranslateUsage(uint32_t usage);
uint32_t DspTranslatePool(uint32_t usage);
uint32_t DspDefaultLockFlags(uint32_t usage);
// Engine cube face to the device's face (4 and 5 swap).
uint32_t DspTranslateCubeFace(uint32_t face);
