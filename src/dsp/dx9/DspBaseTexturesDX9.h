#pragma once
// The texture manager over our device interface: every texture, cube, volume
// and pixel buffer of the game in one fixed table addressed by handle;
// textures loaded by name are shared (one entry per lower-case name,
// reference counted), found through two search folders and four extensions,
// reduced by the texture-detail bias, and reloaded or recreated after a
// device reset while every handle stays valid.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dsp/DspHandleTable.h"
#include "dsp/DspTexture.h"
#include "platform/display/DspDevice9Types.h"

class IDspDevice9;
class IDspBaseTexture9;
class IDspTexture9;
class IDspCubeTexture9;
class IDspVolumeTexture9;
class IDspSurface9;
struct SDspImageData;

struct SDspTextureEntry {
  IDspBaseTexture9* texture = nullptr;  // kinds 2, 3 and 4
  IDspSurface9* surface = nullptr;      // pixel buffers
  uint32_t kind = 0;
  uint32_t references = 1;
  SDspTextureInfo info;
  EDspD3DFormat d3dFormat = D3DFMT_UNKNOWN;
  uint32_t flags = 0;
  std::string key;   // lower-case file name without folder and extension
  std::string path;  // the file read, empty when none
  float detail = 0.0f;
  float effectiveDetail = 0.0f;
  // Own sampler states (display-core codes).
  uint32_t address[3] = {0x501, 0x501, 0x501};
  uint32_t filter[3] = {0x602, 0x602, 0x601};
  uint32_t maxAnisotropy = 0;
  float lodBias = 0.0f;
  float borderColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  uint32_t srgb = 0;
  uint32_t projected = 0;
  uint8_t useOwnStates = 0;
  // The levels of an object made by code (nothing to load it from again),
  // held from the release before a device reset until it is made again.
  std::vector<std::vector<uint8_t>> keptLevels;
};

class CDspBaseTexturesDX9 final : public CDspBaseTextures {
 public:
  static constexpr uint32_t kCapacity = 3000;

  CDspBaseTexturesDX9(IDspDevice9* device, uint32_t capacity);
  ~CDspBaseTexturesDX9() override;

  int32_t AddRefTexture(int32_t handle, SDspTextureInfo& info) override;
  int32_t CreateTexture(uint32_t format, uint32_t width, uint32_t height, uint32_t flags, uint32_t kind) override;
  int32_t LoadTextureFromStream(CBaseStreamInput& stream, uint32_t size, uint32_t flags, float detail) override;
  int32_t LoadTexture(const std::string& name, uint32_t flags, float detail) override;
  int32_t FindTexture(const std::string& name) override;
  void ReleaseTexture(int32_t handle) override;
  bool LockTexture(int32_t handle, SDspLockedRect& out, uint32_t mode) override;
  void UnlockTexture() override;
  bool CopyTexture(int32_t source, int32_t destination, uint32_t x, uint32_t y, uint32_t level) override;
  void SaveTextureToStream(int32_t handle, uint32_t format, CBaseStreamOutput& out, bool writeSize) override;
  const SDspTextureInfo* PeekTextureInfo(int32_t handle) override;
  bool GetTextureInfo(int32_t handle, SDspTextureInfo& info) override;
  bool GetTextureName(int32_t handle, std::string& name) override;
  uint32_t GetTextureCount() override;
  void ReloadAllTextures() override;
  void SetSamplerColor(int32_t handle, uint32_t code, const float color[4]) override;
  void SetSamplerExtra(int32_t handle, uint32_t code, uint32_t value) override;
  void SetSamplerFloat(int32_t handle, uint32_t code, float value) override;
  void SetSamplerState(int32_t handle, uint32_t code, uint32_t value) override;
  void SetUseOwnSamplerStates(int32_t handle, bool use) override;
  int32_t LoadPixelBuffer(const std::string& name) override;
  int32_t CreatePixelBuffer(uint32_t width, uint32_t height, uint32_t format) override;
  int32_t AddRefPixelBuffer(int32_t handle) override;
  void ReleasePixelBuffer(int32_t handle) override;
  uint8_t* LockPixelBuffer(int32_t handle, uint32_t mode) override;
  void UnlockPixelBuffer(int32_t handle) override;
  void SavePixelBufferToFile(int32_t handle, const std::string& path, uint32_t format) override;
  void CopyPixelBufferToTexture(int32_t buffer, int32_t texture, uint32_t x, uint32_t y) override;

  bool GetTexture(int32_t handle, IDspTexture9*& out);
  bool GetVolumeTexture(int32_t handle, IDspVolumeTexture9*& out);
  // With a reference added; null for volumes and unused handles.
  IDspSurface9* GetSurface(int32_t handle, uint32_t level, uint32_t face);
  void BindToStage(IDspDevice9* device, uint32_t stage, int32_t handle);
  // Rebuilds levels 1 and down of every face (and slice) from level 0 on the
  // CPU: 2 x 2 box, or the top-left texel with flag 0x100. True when done or
  // nothing to do (one level); false for pixel buffers, objects that cannot
  // be locked and formats without a CPU filter (block-compressed ones).
  bool GenerateMipLevels(int32_t handle);
  bool SetAsRenderTarget(IDspDevice9* device, int32_t handle);
  bool ReadRenderTarget(int32_t handle, IDspSurface9* renderTarget);
  const SDspTextureEntry* GetEntry(int32_t handle) const { return m_table.Get(handle); }
  bool AreSamplerStatesChanged() const { return m_samplerStatesChanged; }
  void ClearSamplerStatesChanged() { m_samplerStatesChanged = false; }
  int32_t GetLockedHandle() const { return m_locked; }

  void OnLostDevice();
  void OnResetDevice(IDspDevice9* device);

  // Splits a name into the lower-case file name without folder and extension,
  // and the lower-case extension with its dot.
  static void SplitName(const std::string& name, std::string& key, std::string& extension);

  static CDspBaseTexturesDX9* Get() { return s_instance; }
  // Makes the manager unless one exists and publishes it; Destroy deletes it.
  static void CreateManager(IDspDevice9* device, uint32_t capacity);
  static void DestroyManager();

 private:
  using CNameMap = std::map<std::string, int32_t>;
  // The first existing file for the name, empty when none.
  std::string ResolveFile(const std::string& name) const;
  bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) const;
  float DetailBias() const;
  // Fills the entry's object and information from an image file's bytes.
  bool LoadFromMemory(SDspTextureEntry& entry, const std::vector<uint8_t>& bytes, uint32_t flags, float detail);
  bool LoadDdsFast(SDspTextureEntry& entry, const std::vector<uint8_t>& bytes, uint32_t flags, float h);
  bool CreateFromImage(SDspTextureEntry& entry, const SDspImageData& image, uint32_t flags);
  bool CreateEntryObject(SDspTextureEntry& entry);
  void ReleaseObject(SDspTextureEntry& entry);
  bool LockEntry(SDspTextureEntry& entry, uint32_t mode, SDspLockedRect9& locked);
  void UnlockEntry(SDspTextureEntry& entry);
  void Release(int32_t handle, CNameMap& names);
  // Into the table (and the name map when the key is not empty); -1 and the
  // object released when the table is full.
  int32_t Insert(SDspTextureEntry& entry, const std::string& key, const std::string& path, CNameMap& names);
  // Loads the entry's file again into a new object, swapped in on success.
  bool Reload(SDspTextureEntry& entry, uint32_t flags, float detail);
  bool ReadLevel0(SDspTextureEntry& entry, SDspImageData& image);
  // Across a device reset: the levels of an object that no file makes again
  // go aside before it is released and back into its new object after.
  void KeepLevels(SDspTextureEntry& entry);
  void PutBackLevels(SDspTextureEntry& entry);

  IDspDevice9* m_device;
  CDspHandleTable<SDspTextureEntry> m_table;
  // Textures and pixel buffers are looked up apart: a name loaded as one kind
  // is never handed out as the other.
  CNameMap m_textureNames;
  CNameMap m_bufferNames;
  int32_t m_locked = -1;
  bool m_samplerStatesChanged = false;
  static CDspBaseTexturesDX9* s_instance;
};

// Usage and pool of texture flags.
uint32_t DspTextureUsage(uint32_t flags);
EDspD3DPool DspTexturePool(uint32_t flags);
