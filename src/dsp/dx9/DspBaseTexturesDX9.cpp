/*
 * Keeps Direct3D 9 textures and pixel buffers in one table addressed by integer handles, with
 * reference counts and name maps that let repeated loads share an object. Loading resolves a name
 * to a path, reads the bytes and builds the object by a direct DDS route or through the image
 * codecs; objects made by code come from CreateEntryObject. Insert puts a finished entry into the
 * table and Release takes it out with its last reference. OnLostDevice must run before a device
 * reset and OnResetDevice after it, since a reset fails while default pool objects are alive.
 */
#include "dsp/dx9/DspBaseTexturesDX9.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/DbgLogger.h"
#include "base/FsFile.h"
#include "base/FsFileSystem.h"
#include "dsp/DspDdsInfo.h"
#include "dsp/DspFrameStats.h"
#include "dsp/DspImage.h"
#include "dsp/dx9/DspBaseMainDX9.h"
#include "platform/display/DspPixelFormat.h"
#include "platform/display/IDspDirect3D9.h"

CDspBaseTexturesDX9* CDspBaseTexturesDX9::s_instance = nullptr;

namespace {

// Tried in this order for a name without an extension, so a .dds file is preferred to the others.
constexpr const char* kExtensions[] = {".dds", ".jpg", ".tga", ".bmp"};

std::string Lower(std::string s) {
  // The cast to unsigned char is needed: std::tolower is undefined for the negative values that a
  // plain char can hold.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Whole levels dropped for an effective detail h.
uint32_t SkippedLevels(float h) { return h < -0.5f ? static_cast<uint32_t>(std::trunc(0.5f - h)) : 0; }

// The two pitches may differ, because a locked surface can pad its rows. Just rowBytes are copied
// per row, and the products are made in size_t so that large images do not overflow 32 bits.
void CopyRows(uint8_t* dst, uint32_t dstPitch, const uint8_t* src, uint32_t srcPitch, uint32_t rowBytes, uint32_t rows) {
  for (uint32_t y = 0; y < rows; ++y) {
    std::memcpy(dst + static_cast<size_t>(y) * dstPitch, src + static_cast<size_t>(y) * srcPitch, rowBytes);
  }
}

// Fills a locked level from packed rows (slices one after the other).
void FillLocked(uint8_t* bits, uint32_t pitch, uint32_t slicePitch, const std::vector<uint8_t>& data,
                EDspD3DFormat format, uint32_t width, uint32_t height, uint32_t depth) {
  // For block formats a row is a row of 4 x 4 blocks: a 64 x 64 DXT1 level has 16 rows of 128
  // bytes.
  const uint32_t srcPitch = DspFormatPitch(format, width);
  const uint32_t rows = DspFormatRowCount(format, height);
  for (uint32_t z = 0; z < depth; ++z) {
    // In the packed data slice z starts right after the z slices before it, while the locked side
    // uses the driver's slice pitch.
    CopyRows(bits + static_cast<size_t>(z) * slicePitch, pitch, data.data() + static_cast<size_t>(z) * srcPitch * rows,
             srcPitch, srcPitch, rows);
  }
}

}  // namespace

CDspBaseTextures* CDspBaseTextures::s_instance = nullptr;

CDspBaseTextures::~CDspBaseTextures() = default;

// There are two search paths; the mask folds any index onto 0 or 1.
void CDspBaseTextures::SetSearchPath(const std::string& folder, uint32_t index) { m_searchPaths[index & 1] = folder; }

// The loaders that fill the levels themselves remove kDspTexAutoMipmaps before they call this;
// CreateEntryObject passes the flags unchanged.
uint32_t DspTextureUsage(uint32_t flags) {
  uint32_t usage = 0;
  if (flags & kDspTexAutoMipmaps) usage |= D3DUSAGE_AUTOGENMIPMAP;
  if (flags & kDspTexRenderTarget) usage |= D3DUSAGE_RENDERTARGET;
  if (flags & kDspTexDynamic) usage |= D3DUSAGE_DYNAMIC;
  if (flags & kDspTexWriteOnly) usage |= D3DUSAGE_WRITEONLY;
  return usage;
}

// System memory wins if both pool flags are set. With neither flag the texture is managed, and
// Direct3D itself restores it after a reset.
EDspD3DPool DspTexturePool(uint32_t flags) {
  if (flags & kDspTexSystemMemory) return D3DPOOL_SYSTEMMEM;
  if (flags & kDspTexDefaultPool) return D3DPOOL_DEFAULT;
  return D3DPOOL_MANAGED;
}

CDspBaseTexturesDX9::CDspBaseTexturesDX9(IDspDevice9* device, uint32_t capacity)
    : m_device(device), m_table(capacity) {}

// Releases the objects whatever their reference counts, so handles still held elsewhere mean
// nothing afterwards.
CDspBaseTexturesDX9::~CDspBaseTexturesDX9() {
  for (SDspTextureEntry* e = m_table.First(); e; e = m_table.Next()) ReleaseObject(*e);
  if (s_instance == this) {
    s_instance = nullptr;
    Publish(nullptr);
  }
}

// A second call changes nothing: the first manager stays, with its device and capacity.
void CDspBaseTexturesDX9::CreateManager(IDspDevice9* device, uint32_t capacity) {
  if (s_instance) return;
  s_instance = new CDspBaseTexturesDX9(device, capacity);
  Publish(s_instance);
}

// The destructor clears s_instance and the published pointer. Calling this without a manager is
// harmless.
void CDspBaseTexturesDX9::DestroyManager() { delete s_instance; }

// "Maps\Wall.Stone.DDS" gives the key "wall.stone" and the extension ".dds". Folder and extension
// are not part of the key, so files that share a base name also share one entry in a name map.
void CDspBaseTexturesDX9::SplitName(const std::string& name, std::string& key, std::string& extension) {
  const size_t slash = name.find_last_of("/\\");
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  extension = dot == std::string::npos ? std::string() : Lower(file.substr(dot));
  key = Lower(dot == std::string::npos ? file : file.substr(0, dot));
}

// Added to the detail of every load; 0 while there is no display main.
float CDspBaseTexturesDX9::DetailBias() const {
  const CDspBaseMainDX9* main = CDspBaseMainDX9::Get();
  return main ? main->GetEnabledSettings().textureDetailBias : 0.0f;
}

// Returns the first path that exists, or an empty string. The name as given is tried first, then
// the bare file name, then the two search paths.
std::string CDspBaseTexturesDX9::ResolveFile(const std::string& name) const {
  const CFsFileSystem* fs = CFsFileSystem::Instance();
  std::string key, extension;
  SplitName(name, key, extension);
  // A name such as "maps/" or ".dds" leaves no key and cannot be resolved.
  if (key.empty()) return {};
  auto exists = [fs](const std::string& path) { return fs->FileExists(path); };
  if (!extension.empty()) {
    const std::string n = key + extension;
    // Only the first candidate keeps the spelling and folder of the name; the others use the
    // lower-case file name.
    for (const std::string& path : {name, n, GetSearchPath(0) + n, GetSearchPath(1) + n}) {
      if (exists(path)) return path;
    }
    return {};
  }
  // The extension is the outer loop: a .dds in the second search path is found before a .jpg that
  // lies right at the given name.
  for (const char* ext : kExtensions) {
    for (const std::string& path :
         {name + ext, key + ext, GetSearchPath(0) + key + ext, GetSearchPath(1) + key + ext}) {
      if (exists(path)) return path;
    }
  }
  return {};
}

bool CDspBaseTexturesDX9::ReadFile(const std::string& path, std::vector<uint8_t>& bytes) const {
  try {
    CFsFileInput file(path);
    const uint32_t size = file.GetSize();
    // An empty file counts as a failure, so callers can rely on at least one byte.
    if (size == 0) return false;
    bytes.resize(size);
    file.Read(bytes.data(), size);
    return true;
  } catch (const CBaseStreamException&) {
    return false;  // file exceptions derive from it
  }
}

// ---------------------------------------------------------------------------
// Loading

bool CDspBaseTexturesDX9::LoadDdsFast(SDspTextureEntry& entry, const std::vector<uint8_t>& bytes, uint32_t flags,
                                      float h) {
  // The memory stream takes a 32-bit size, so larger data is left to the general path.
  if (bytes.size() > UINT32_MAX) return false;
  CBaseMemoryStreamInput stream(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  SDspDdsInfo info;
  info.Read(stream);
  // A false from this method is not yet an error: LoadFromMemory goes on with the image codecs.
  // This route takes plain 2D files in four formats that can be copied without conversion.
  if (!info.valid || info.kind != kDspTexture2D || info.depth > 1) return false;
  if (info.format != kDspPfA8R8G8B8 && info.format != kDspPfDXT1 && info.format != kDspPfDXT3 &&
      info.format != kDspPfDXT5) {
    return false;
  }
  if (info.width == 0 || info.height == 0 || info.width > kDspImageMaxExtent || info.height > kDspImageMaxExtent) {
    return false;
  }
  const EDspD3DFormat format = DspPixelFormatToD3D(info.format);
  // The header's counts are not trusted: at most 16 levels, never more than
  // the full chain, and each level's size from its extent and format.
  const auto headerLevels = static_cast<int32_t>(static_cast<int16_t>(info.mipCount));
  // For a 256 x 256 image the full chain is 9 levels, so a header count of 20 becomes 9. A count
  // of 0, or one that turns negative as a 16-bit number, becomes 1.
  const int32_t fileLevels = std::clamp<int32_t>(
      headerLevels, 1, static_cast<int32_t>(std::min(SDspDdsInfo::kMaxLevels, DspFullMipCount(info.width, info.height))));
  // At least three levels of the file are kept, if it has that many. With h = -2 two levels are to
  // be skipped: a file with 9 levels loses 2, one with 4 loses 1 and one with 2 loses none.
  const auto s = static_cast<uint32_t>(
      std::max(0, std::min(static_cast<int32_t>(SkippedLevels(h)), fileLevels - 3)));
  const uint32_t levels = std::max<int32_t>(1, fileLevels - static_cast<int32_t>(s));
  // offset ends at the first level to be used, end behind the last level of the file. For 256 x
  // 256 DXT1 with s = 2, offset moves 32768 + 8192 bytes past the header.
  uint64_t offset = SDspDdsInfo::kHeaderBytes, end = offset;
  for (uint32_t level = 0; level < static_cast<uint32_t>(fileLevels); ++level) {
    const uint64_t size = DspFormatLevelSize(format, DspMipExtent(info.width, level), DspMipExtent(info.height, level));
    if (level < s) offset += size;
    end += size;
  }
  // Checked before the device is asked for anything, so the copy loop below cannot read past the
  // data.
  if (end > bytes.size()) return false;  // the general path reports it
  // The first level used becomes level 0 of the texture: 256 with s = 2 gives 64.
  const uint32_t width = DspMipExtent(info.width, s), height = DspMipExtent(info.height, s);
  IDspTexture9* texture = nullptr;
  // Automatic mipmaps are masked out because the levels come from the file, and Direct3D exposes
  // just level 0 of a texture that generates its own.
  if (!m_device || DspFailed(m_device->CreateTexture(width, height, levels, DspTextureUsage(flags & ~kDspTexAutoMipmaps),
                                                     format, DspTexturePool(flags), &texture))) {
    return false;
  }
  for (uint32_t level = 0; level < levels; ++level) {
    const uint32_t w = DspMipExtent(width, level), hh = DspMipExtent(height, level);
    const uint32_t pitch = DspFormatPitch(format, w), rows = DspFormatRowCount(format, hh);
    SDspLockedRect9 locked;
    if (DspSucceeded(texture->LockRect(level, &locked, nullptr, 0))) {
      CopyRows(static_cast<uint8_t*>(locked.bits), static_cast<uint32_t>(locked.pitch), bytes.data() + offset, pitch,
               pitch, rows);
      texture->UnlockRect(level);
    }
    // Advances even if the lock failed, so that the following levels still read their own bytes.
    offset += static_cast<uint64_t>(pitch) * rows;
  }
  // The old object goes only now; every failure above leaves the entry as it was.
  ReleaseObject(entry);
  entry.texture = texture;
  entry.kind = kDspTexture2D;
  entry.info = SDspTextureInfo{width, height, info.bitsPerPixel, static_cast<uint16_t>(levels), info.format,
                               kDspTexture2D, info.format};
  entry.d3dFormat = format;
  entry.flags = flags;
  entry.effectiveDetail = h;
  return true;
}

// Uploads a decoded image as a 2D, cube or volume texture, level by level from the image's packed
// surfaces. The entry is changed only once the new object exists.
bool CDspBaseTexturesDX9::CreateFromImage(SDspTextureEntry& entry, const SDspImageData& image, uint32_t flags) {
  if (!m_device) return false;
  const uint32_t usage = DspTextureUsage(flags & ~kDspTexAutoMipmaps);
  const EDspD3DPool pool = DspTexturePool(flags);
  IDspBaseTexture9* object = nullptr;
  // Stays in place if the image is of none of the three kinds, so that case is reported as a
  // failed creation too.
  DspResult r = E_FAIL;
  if (image.kind == kDspTexture2D) {
    IDspTexture9* t = nullptr;
    r = m_device->CreateTexture(image.width, image.height, image.levels, usage, image.format, pool, &t);
    if (DspSucceeded(r)) {
      object = t;
      for (uint32_t level = 0; level < image.levels; ++level) {
        SDspLockedRect9 locked;
        // A level that cannot be locked is passed over; the rest are still filled.
        if (DspFailed(t->LockRect(level, &locked, nullptr, 0))) continue;
        FillLocked(static_cast<uint8_t*>(locked.bits), static_cast<uint32_t>(locked.pitch), 0, image.Surface(0, level),
                   image.format, DspMipExtent(image.width, level), DspMipExtent(image.height, level), 1);
        t->UnlockRect(level);
      }
    }
  } else if (image.kind == kDspTextureCube) {
    IDspCubeTexture9* t = nullptr;
    // Cube faces are square, so the width alone gives the edge of each face and level.
    r = m_device->CreateCubeTexture(image.width, image.levels, usage, image.format, pool, &t);
    if (DspSucceeded(r)) {
      object = t;
      for (uint32_t face = 0; face < 6; ++face) {
        for (uint32_t level = 0; level < image.levels; ++level) {
          SDspLockedRect9 locked;
          const auto f = static_cast<EDspD3DCubeFace>(face);
          if (DspFailed(t->LockRect(f, level, &locked, nullptr, 0))) continue;
          const uint32_t e = DspMipExtent(image.width, level);
          FillLocked(static_cast<uint8_t*>(locked.bits), static_cast<uint32_t>(locked.pitch), 0,
                     image.Surface(face, level), image.format, e, e, 1);
          t->UnlockRect(f, level);
        }
      }
    }
  } else if (image.kind == kDspTextureVolume) {
    IDspVolumeTexture9* t = nullptr;
    r = m_device->CreateVolumeTexture(image.width, image.height, image.depth, image.levels, usage, image.format, pool,
                                      &t);
    if (DspSucceeded(r)) {
      object = t;
      for (uint32_t level = 0; level < image.levels; ++level) {
        SDspLockedBox9 locked;
        if (DspFailed(t->LockBox(level, &locked, nullptr, 0))) continue;
        // Volume levels shrink in depth as well, and the driver may pad slices, hence the separate
        // slice pitch.
        FillLocked(static_cast<uint8_t*>(locked.bits), static_cast<uint32_t>(locked.rowPitch),
                   static_cast<uint32_t>(locked.slicePitch), image.Surface(0, level), image.format,
                   DspMipExtent(image.width, level), DspMipExtent(image.height, level),
                   DspMipExtent(image.depth, level));
        t->UnlockBox(level);
      }
    }
  }
  if (!object) {
    if (DspFailed(r)) CDspBaseMainDX9::ReportError(r, "Create Texture");
    return false;
  }
  ReleaseObject(entry);
  entry.texture = object;
  entry.kind = image.kind;
  // The entry records two formats: that of the file, which also gives the bit count, and the one
  // the device texture really has.
  const uint32_t actual = DspPixelFormatFromD3D(image.format);
  entry.info = SDspTextureInfo{image.width, image.height, static_cast<uint16_t>(DspPixelFormatBits(image.fileFormat)),
                               static_cast<uint16_t>(image.levels), image.fileFormat, image.kind, actual};
  entry.d3dFormat = image.format;
  entry.flags = flags;
  return true;
}

// Fills the object, its description and effectiveDetail, but leaves entry.detail to the callers,
// which store the request without the bias.
bool CDspBaseTexturesDX9::LoadFromMemory(SDspTextureEntry& entry, const std::vector<uint8_t>& bytes, uint32_t flags,
                                         float detail) {
  const float h = detail + DetailBias();
  // The fast route sets effectiveDetail itself; whatever it refuses is decoded below.
  if (LoadDdsFast(entry, bytes, flags, h)) return true;
  SDspImageData image;
  std::string error;
  if (!CDspImageCodecs::Instance().Load(bytes.data(), bytes.size(), image, error)) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "Display", "Texture not loaded: %s.", error.c_str());
    return false;
  }
  // A single image gets its chain on the CPU; a file with levels keeps them.
  if (image.levels == 1 && !(flags & kDspTexSingleLevel)) DspBuildMipChain(image, (flags & kDspTexPointMipmaps) != 0);
  // Follows the building of the chain, so that a file with a single image also has smaller levels
  // to fall back on.
  DspDropTopLevels(image, SkippedLevels(h));
  if (!CreateFromImage(entry, image, flags)) return false;
  entry.effectiveDetail = h;
  return true;
}

// The texture gets neither key nor path, so it cannot be found by name and is not reloaded from a
// file. Returns -1 on every failure.
int32_t CDspBaseTexturesDX9::LoadTextureFromStream(CBaseStreamInput& stream, uint32_t size, uint32_t flags,
                                                   float detail) {
  const uint64_t remaining = stream.GetRemaining();
  // The size is compared with what the stream still holds before memory is reserved for it; a
  // stream that cannot tell its length passes the test.
  if (size == 0 || (remaining != kStreamSizeUnknown && size > remaining)) return -1;
  std::vector<uint8_t> bytes(size);
  try {
    stream.Read(bytes.data(), size);
  } catch (const CBaseStreamException&) {
    return -1;
  }
  SDspTextureEntry entry;
  entry.detail = detail;
  if (!LoadFromMemory(entry, bytes, flags, detail)) return -1;
  return Insert(entry, {}, {}, m_textureNames);
}

// Replaces the object behind a handle, so all holders see the new texture without being told. The
// entry must have a path.
bool CDspBaseTexturesDX9::Reload(SDspTextureEntry& entry, uint32_t flags, float detail) {
  std::vector<uint8_t> bytes;
  if (entry.path.empty() || !ReadFile(entry.path, bytes)) return false;
  // Loaded aside: a failure leaves every holder with the texture it had.
  SDspTextureEntry fresh;
  if (!LoadFromMemory(fresh, bytes, flags, detail)) return false;
  ReleaseObject(entry);
  // Copied field by field, so that the entry keeps its key, path, reference count and sampler
  // states.
  entry.texture = fresh.texture;
  entry.kind = fresh.kind;
  entry.info = fresh.info;
  entry.d3dFormat = fresh.d3dFormat;
  entry.flags = fresh.flags;
  entry.effectiveDetail = fresh.effectiveDetail;
  entry.detail = detail;
  // Ownership has passed to entry; a second pointer to the same object must not remain.
  fresh.texture = nullptr;
  return true;
}

// Returns the shared handle with one more reference, reloads the entry in finer detail, or loads
// the file for the first time. Each successful call needs a matching ReleaseTexture.
int32_t CDspBaseTexturesDX9::LoadTexture(const std::string& name, uint32_t flags, float detail) {
  std::string key, extension;
  SplitName(name, key, extension);
  int32_t reload = -1;
  if (const auto it = m_textureNames.find(key); it != m_textureNames.end()) {
    SDspTextureEntry* entry = m_table.Get(it->second);
    // Above -0.5 no level was dropped, so nothing finer can be had. Otherwise the texture must be
    // at least as detailed as asked: one loaded at -2 serves a request for -3, while a request for
    // 0 reloads it.
    if (entry && (entry->effectiveDetail >= -0.5f || entry->effectiveDetail >= detail + DetailBias())) {
      ++entry->references;
      return it->second;
    }
    reload = it->second;
  }
  // The handle is kept, so earlier holders get the finer texture as well.
  if (reload >= 0) {
    SDspTextureEntry& entry = *m_table.Get(reload);
    // The entry keeps its file; the name may now resolve elsewhere, so look again.
    const std::string path = ResolveFile(name);
    if (!path.empty()) entry.path = path;
    if (!Reload(entry, flags, detail)) return -1;
    // Counted after the reload has succeeded: a caller that receives -1 holds no reference.
    ++entry.references;
    return reload;
  }
  const std::string path = ResolveFile(name);
  if (path.empty()) return -1;
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) return -1;
  SDspTextureEntry entry;
  if (!LoadFromMemory(entry, bytes, flags, detail)) return -1;
  // Stored without the bias, because a reload adds the bias valid at that time.
  entry.detail = detail;
  return Insert(entry, key, path, m_textureNames);
}

// Takes over the entry's object: it belongs to the table afterwards, or is released if no slot is
// free. Callers therefore must not release it after a -1.
int32_t CDspBaseTexturesDX9::Insert(SDspTextureEntry& entry, const std::string& key, const std::string& path,
                                    CNameMap& names) {
  entry.key = key;
  entry.path = path;
  const int32_t handle = m_table.Add(entry);
  if (handle < 0) {
    ReleaseObject(entry);  // the table is full
    return -1;
  }
  // Unnamed entries stay out of the map, otherwise they would all share the empty key.
  if (!key.empty()) names[key] = handle;
  if (SDspFrameStats* stats = SDspFrameStats::Get()) stats->textures = m_table.GetCount();
  return handle;
}

// Adds no reference, unlike LoadTexture, so the handle is good only as long as another holder
// keeps it.
int32_t CDspBaseTexturesDX9::FindTexture(const std::string& name) {
  std::string key, extension;
  SplitName(name, key, extension);
  const auto it = m_textureNames.find(key);
  return it == m_textureNames.end() ? -1 : it->second;
}

// Makes the device object from the entry's stored kind, flags, size and format, without pixel
// content. It serves new objects and, after a reset, those that have no file to be loaded from.
bool CDspBaseTexturesDX9::CreateEntryObject(SDspTextureEntry& entry) {
  if (!m_device) return false;
  const uint32_t usage = DspTextureUsage(entry.flags);
  const EDspD3DPool pool = DspTexturePool(entry.flags);
  const EDspD3DFormat format = DspPixelFormatToD3D(entry.info.requestedFormat);
  // Zero asks Direct3D for the full chain and is used for automatic mipmaps alone; everything else
  // gets one level.
  const uint32_t levels = (entry.flags & kDspTexSingleLevel) ? 1 : (entry.flags & kDspTexAutoMipmaps) ? 0 : 1;
  DspResult r = D3DERR_INVALIDCALL;
  const char* operation = "Create Texture";
  switch (entry.kind) {
    case kDspTexture2D: {
      IDspTexture9* t = nullptr;
      r = m_device->CreateTexture(entry.info.width, entry.info.height, levels, usage, format, pool, &t);
      if (DspSucceeded(r)) {
        SDspSurfaceDesc9 desc;
        t->GetLevelDesc(0, &desc);
        entry.info.width = desc.width;
        entry.info.height = desc.height;
        // Read back from the object, because a request for 0 levels leaves the number to Direct3D.
        entry.info.mipLevels = static_cast<uint16_t>(t->GetLevelCount());
        entry.texture = t;
      }
      break;
    }
    case kDspTextureVolume: {
      IDspVolumeTexture9* t = nullptr;
      r = m_device->CreateVolumeTexture(entry.info.width, entry.info.height, entry.info.height, levels, usage, format,
                                        pool, &t);
      if (DspSucceeded(r)) {
        entry.info.mipLevels = static_cast<uint16_t>(t->GetLevelCount());
        entry.texture = t;
      }
      break;
    }
    case kDspTextureCube: {
      IDspCubeTexture9* t = nullptr;
      r = m_device->CreateCubeTexture(entry.info.width, levels, usage, format, pool, &t);
      if (DspSucceeded(r)) {
        // The edge was taken from the width, so a differing height is corrected to match the
        // object.
        entry.info.height = entry.info.width;
        entry.info.mipLevels = static_cast<uint16_t>(t->GetLevelCount());
        entry.texture = t;
      }
      break;
    }
    case kDspPixelBuffer:
      operation = "Create pixelbuffer";
      // Always in system memory whatever the flags say, and kept in entry.surface while the other
      // kinds use entry.texture.
      r = m_device->CreateOffscreenPlainSurface(entry.info.width, entry.info.height, format, D3DPOOL_SYSTEMMEM,
                                                &entry.surface);
      break;
    default:
      return false;
  }
  if (DspFailed(r)) {
    CDspBaseMainDX9::ReportError(r, operation);
    return false;
  }
  entry.d3dFormat = format;
  entry.info.actualFormat = entry.info.requestedFormat;
  return true;
}

// Makes a texture without key or path, owned through the returned handle; -1 if the device refuses
// or the table is full.
int32_t CDspBaseTexturesDX9::CreateTexture(uint32_t format, uint32_t width, uint32_t height, uint32_t flags,
                                           uint32_t kind) {
  // Direct3D accepts render targets in the default pool only and does not allow dynamic textures
  // in the managed pool.
  if (flags & (kDspTexRenderTarget | kDspTexDynamic)) flags |= kDspTexDefaultPool;
  SDspTextureEntry entry;
  entry.kind = kind;
  entry.flags = flags;
  // The level count of 1 is provisional; CreateEntryObject overwrites it for the kinds that have
  // levels.
  entry.info = SDspTextureInfo{width, height, static_cast<uint16_t>(DspPixelFormatBits(format)), 1, format, kind,
                               format};
  if (!CreateEntryObject(entry)) return -1;
  return Insert(entry, {}, {}, m_textureNames);
}

// An entry uses one of the two pointers, depending on its kind. The entry itself stays in the
// table, which the reset code relies on.
void CDspBaseTexturesDX9::ReleaseObject(SDspTextureEntry& entry) {
  DspSafeRelease(entry.texture);
  DspSafeRelease(entry.surface);
}

// Drops one reference and destroys the entry when none would be left. names must be the map in
// which the entry was registered.
void CDspBaseTexturesDX9::Release(int32_t handle, CNameMap& names) {
  SDspTextureEntry* entry = m_table.Get(handle);
  if (!entry) return;
  if (entry->references >= 2) {
    --entry->references;
    return;
  }
  if (!entry->key.empty()) {
    const auto it = names.find(entry->key);
    // The name is erased only if it still leads to this handle; it may have been given to another
    // entry since.
    if (it != names.end() && it->second == handle) names.erase(it);
  }
  // Has to come before the release: UnlockTexture finds the object through the table entry.
  if (m_locked == handle) UnlockTexture();
  ReleaseObject(*entry);
  m_table.Remove(handle);
  if (SDspFrameStats* stats = SDspFrameStats::Get()) stats->textures = m_table.GetCount();
}

// The test of the kind picks the right name map. A pixel buffer's handle does nothing here, just
// as a texture's handle does nothing in ReleasePixelBuffer.
void CDspBaseTexturesDX9::ReleaseTexture(int32_t handle) {
  const SDspTextureEntry* e = m_table.Get(handle);
  if (e && e->kind != kDspPixelBuffer) Release(handle, m_textureNames);
}

void CDspBaseTexturesDX9::ReleasePixelBuffer(int32_t handle) {
  const SDspTextureEntry* e = m_table.Get(handle);
  if (e && e->kind == kDspPixelBuffer) Release(handle, m_bufferNames);
}

// Returns the same handle, which the caller must release in its turn. For an unknown handle the
// result is -1 and info stays untouched.
int32_t CDspBaseTexturesDX9::AddRefTexture(int32_t handle, SDspTextureInfo& info) {
  SDspTextureEntry* entry = m_table.Get(handle);
  if (!entry) return -1;
  ++entry->references;
  info = entry->info;
  return handle;
}

int32_t CDspBaseTexturesDX9::AddRefPixelBuffer(int32_t handle) {
  SDspTextureEntry* entry = m_table.Get(handle);
  if (!entry) return -1;
  ++entry->references;
  return handle;
}

// ---------------------------------------------------------------------------
// Locks and copies

bool CDspBaseTexturesDX9::LockEntry(SDspTextureEntry& entry, uint32_t mode, SDspLockedRect9& locked) {
  // Direct3D 9 refuses to lock a default pool texture that is not dynamic, so such a call ends
  // here.
  if (!(entry.flags & kDspTexDynamic) && DspTexturePool(entry.flags) == D3DPOOL_DEFAULT) return false;
  uint32_t lockFlags = 0;
  // Read-only is passed if reading is asked for without writing; a mode with both bits, or with
  // neither, locks for writing.
  if ((mode & (kDspLockRead | kDspLockWrite)) == kDspLockRead) lockFlags |= D3DLOCK_READONLY;
  if (mode & kDspLockNoWait) lockFlags |= 0x4000;  // do not wait
  DspResult r = E_FAIL;
  switch (entry.kind) {
    case kDspTexture2D:
      if (entry.texture) r = static_cast<IDspTexture9*>(entry.texture)->LockRect(0, &locked, nullptr, lockFlags);
      break;
    case kDspTextureCube:
      if (entry.texture) {
        // A cube is reached through one face, the positive x side, at level 0. UnlockEntry must
        // name the same face.
        r = static_cast<IDspCubeTexture9*>(entry.texture)->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0, &locked, nullptr, 0);
      }
      break;
    case kDspPixelBuffer:
      if (entry.surface) r = entry.surface->LockRect(&locked, nullptr, lockFlags);
      break;
    default:
      // Volume textures cannot be locked through a rectangle: the lock fails.
      return false;
  }
  return DspSucceeded(r);
}

// Mirrors LockEntry kind by kind; a kind added to one must be added to the other.
void CDspBaseTexturesDX9::UnlockEntry(SDspTextureEntry& entry) {
  switch (entry.kind) {
    case kDspTexture2D:
      if (entry.texture) static_cast<IDspTexture9*>(entry.texture)->UnlockRect(0);
      break;
    case kDspTextureCube:
      if (entry.texture) static_cast<IDspCubeTexture9*>(entry.texture)->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0);
      break;
    case kDspPixelBuffer:
      if (entry.surface) entry.surface->UnlockRect();
      break;
    default:
      break;
  }
}

// One texture can be locked at a time in the whole manager, and m_locked holds its handle, with -1
// for none. On failure out is not written.
bool CDspBaseTexturesDX9::LockTexture(int32_t handle, SDspLockedRect& out, uint32_t mode) {
  SDspTextureEntry* entry = m_table.Get(handle);
  if (m_locked != -1 || !entry) return false;
  SDspLockedRect9 locked;
  if (!LockEntry(*entry, mode, locked)) return false;
  out.format = entry->info.requestedFormat;
  out.width = entry->info.width;
  out.height = entry->info.height;
  out.pitch = static_cast<uint32_t>(locked.pitch);
  out.data = static_cast<uint8_t*>(locked.bits);
  m_locked = handle;
  return true;
}

// Frees the manager's single lock slot, so LockTexture works again afterwards.
void CDspBaseTexturesDX9::UnlockTexture() {
  if (SDspTextureEntry* entry = m_table.Get(m_locked)) UnlockEntry(*entry);
  m_locked = -1;
}

// Does not touch m_locked, so pixel buffers can be locked while a texture is. The caller has to
// end the lock with UnlockPixelBuffer and the same handle.
uint8_t* CDspBaseTexturesDX9::LockPixelBuffer(int32_t handle, uint32_t mode) {
  SDspTextureEntry* entry = m_table.Get(handle);
  SDspLockedRect9 locked;
  if (!entry || !LockEntry(*entry, mode, locked)) return nullptr;
  return static_cast<uint8_t*>(locked.bits);
}

void CDspBaseTexturesDX9::UnlockPixelBuffer(int32_t handle) {
  if (SDspTextureEntry* entry = m_table.Get(handle)) UnlockEntry(*entry);
}

// The caller owns one reference to the surface returned and must release it. Null comes back for
// an unknown handle, a volume, or an entry whose object is gone.
IDspSurface9* CDspBaseTexturesDX9::GetSurface(int32_t handle, uint32_t level, uint32_t face) {
  SDspTextureEntry* entry = m_table.Get(handle);
  if (!entry) return nullptr;
  IDspSurface9* surface = nullptr;
  switch (entry->kind) {
    case kDspTexture2D:
      if (entry->texture) static_cast<IDspTexture9*>(entry->texture)->GetSurfaceLevel(level, &surface);
      break;
    case kDspTextureCube:
      if (entry->texture) {
        static_cast<IDspCubeTexture9*>(entry->texture)
            ->GetCubeMapSurface(static_cast<EDspD3DCubeFace>(face), level, &surface);
      }
      break;
    case kDspPixelBuffer:
      surface = entry->surface;
      // Direct3D adds a reference for the surfaces it hands out; here it is added by hand so that
      // callers can treat all kinds alike.
      if (surface) surface->AddRef();
      break;
    default:
      break;
  }
  return surface;
}

namespace {

// Copies the source rectangle into the destination at (x, y) on the CPU,
// converting the pixel format; clipped to the destination.
bool CpuCopy(IDspSurface9* src, IDspSurface9* dst, uint32_t x, uint32_t y) {
  SDspSurfaceDesc9 sd, dd;
  // The position is tested before the subtraction below, which would wrap around for x beyond the
  // width.
  if (DspFailed(src->GetDesc(&sd)) || DspFailed(dst->GetDesc(&dd)) || x >= dd.width || y >= dd.height) return false;
  // A source 100 wide placed at x = 200 in a destination 256 wide is cut to 56 columns.
  const uint32_t w = std::min(sd.width, dd.width - x), h = std::min(sd.height, dd.height - y);
  SDspLockedRect9 sl, dl;
  if (DspFailed(src->LockRect(&sl, nullptr, D3DLOCK_READONLY))) return false;
  if (DspFailed(dst->LockRect(&dl, nullptr, 0))) {
    // The source is already locked at this point and must not stay so.
    src->UnlockRect();
    return false;
  }
  bool ok = true;
  const auto* sb = static_cast<const uint8_t*>(sl.bits);
  auto* db = static_cast<uint8_t*>(dl.bits);
  // Equal uncompressed formats need no conversion, so rows are copied whole. Block formats are
  // kept out because a pixel in them has no byte address of its own.
  if (sd.format == dd.format && !DspFormatIsCompressed(sd.format)) {
    const uint32_t bpp = DspFormatBitsPerPixel(sd.format) / 8;
    CopyRows(db + static_cast<size_t>(y) * dl.pitch + x * bpp, static_cast<uint32_t>(dl.pitch), sb,
             static_cast<uint32_t>(sl.pitch), w * bpp, h);
  } else if (DspFormatIsCompressed(dd.format)) {
    ok = false;  // no block encoder on this path
  } else {
    std::vector<uint32_t> pixels;
    if (DspFormatIsCompressed(sd.format)) {
      // The decoder takes packed rows, so the padding of the locked surface is removed first.
      const uint32_t pitch = DspFormatPitch(sd.format, sd.width), rows = DspFormatRowCount(sd.format, sd.height);
      std::vector<uint8_t> packed(static_cast<size_t>(pitch) * rows);
      CopyRows(packed.data(), pitch, sb, static_cast<uint32_t>(sl.pitch), pitch, rows);
      ok = DspDecodeDxt(sd.format, packed.data(), sd.width, sd.height, pixels);
    } else {
      // Sized for the whole source although just w x h pixels are read: the write loop below then
      // uses the same row length for this branch and for the decoded one.
      pixels.resize(static_cast<size_t>(sd.width) * sd.height);
      const uint32_t bpp = DspFormatBitsPerPixel(sd.format) / 8;
      for (uint32_t row = 0; row < h && ok; ++row) {
        for (uint32_t col = 0; col < w && ok; ++col) {
          ok = DspReadPixel(sd.format, sb + static_cast<size_t>(row) * sl.pitch + col * bpp,
                            pixels[static_cast<size_t>(row) * sd.width + col]);
        }
      }
    }
    const uint32_t dbpp = DspFormatBitsPerPixel(dd.format) / 8;
    // Stops at the first pixel that cannot be converted; the pixels written before it remain.
    for (uint32_t row = 0; row < h && ok; ++row) {
      for (uint32_t col = 0; col < w && ok; ++col) {
        ok = DspWritePixel(dd.format, db + static_cast<size_t>(y + row) * dl.pitch + (x + col) * dbpp,
                           pixels[static_cast<size_t>(row) * sd.width + col]);
      }
    }
  }
  dst->UnlockRect();
  src->UnlockRect();
  return ok;
}

}  // namespace

// Picks the transfer by pool, format and use as a render target, and falls back to the CPU. The
// two references taken here are released on every path from there on.
bool CDspBaseTexturesDX9::CopyTexture(int32_t source, int32_t destination, uint32_t x, uint32_t y, uint32_t level) {
  SDspTextureEntry* s = m_table.Get(source);
  SDspTextureEntry* d = m_table.Get(destination);
  if (!s || !d || !m_device || (s->kind != kDspTexture2D && !(s->flags & kDspTexRenderTarget))) return false;
  IDspSurface9* src = GetSurface(source, level, 0);
  IDspSurface9* dst = GetSurface(destination, level, 0);
  bool ok = false;
  if (src && dst) {
    SDspSurfaceDesc9 sd, dd;
    src->GetDesc(&sd);
    dst->GetDesc(&dd);
    const EDspD3DPool sp = DspTexturePool(s->flags), dp = DspTexturePool(d->flags);
    const bool sourceTarget = (s->flags & kDspTexRenderTarget) != 0;
    // UpdateSurface works from system memory to the default pool and cannot convert, hence the
    // test on equal formats.
    if (s->d3dFormat == d->d3dFormat && sp == D3DPOOL_SYSTEMMEM && !sourceTarget && dp == D3DPOOL_DEFAULT) {
      const int32_t point[2] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
      ok = DspSucceeded(m_device->UpdateSurface(src, nullptr, dst, point));
    } else if (source != destination && sp == D3DPOOL_DEFAULT && dp == D3DPOOL_DEFAULT) {
      const SDspRect9 rect{static_cast<int32_t>(x), static_cast<int32_t>(y),
                           static_cast<int32_t>(std::min(dd.width, x + sd.width)),
                           static_cast<int32_t>(std::min(dd.height, y + sd.height))};
      ok = DspSucceeded(m_device->StretchRect(src, nullptr, dst, &rect, D3DTEXF_LINEAR));
    } else if (sourceTarget && dp == D3DPOOL_SYSTEMMEM && s->d3dFormat == d->d3dFormat) {
      // The direct way to bring a render target into system memory; it needs equal formats as
      // well.
      ok = DspSucceeded(m_device->GetRenderTargetData(src, dst));
    } else {
      ok = CpuCopy(src, dst, x, y);
    }
  }
  DspSafeRelease(src);
  DspSafeRelease(dst);
  return ok;
}

// ---------------------------------------------------------------------------
// Information, saving

const SDspTextureInfo* CDspBaseTexturesDX9::PeekTextureInfo(int32_t handle) {
  const SDspTextureEntry* entry = m_table.Get(handle);
  // Points into the table entry, so it is valid only as long as the entry is; GetTextureInfo gives
  // a copy instead.
  return entry ? &entry->info : nullptr;
}

bool CDspBaseTexturesDX9::GetTextureInfo(int32_t handle, SDspTextureInfo& info) {
  const SDspTextureEntry* entry = m_table.Get(handle);
  if (!entry) return false;
  info = entry->info;
  return true;
}

bool CDspBaseTexturesDX9::GetTextureName(int32_t handle, std::string& name) {
  const SDspTextureEntry* entry = m_table.Get(handle);
  if (!entry) return false;
  // This is the lower-case key without folder and extension, and it is empty for a texture made by
  // code or read from a stream.
  name = entry->key;
  return true;
}

uint32_t CDspBaseTexturesDX9::GetTextureCount() { return m_table.GetCount(); }

namespace {

// Objects that a reset would bring back blank: made by code, not loaded from
// a file, and not a target that is drawn again every frame.
bool KeepsLevelsAcrossReset(const SDspTextureEntry& e) {
  // Textures with a path are read from their file again after the reset, and targets are drawn
  // anew, so neither needs a copy in memory.
  return e.path.empty() && (e.kind == kDspTexture2D || e.kind == kDspPixelBuffer) &&
         !(e.flags & (kDspTexRenderTarget | kDspTexNotRecreated));
}

// The entry's surface of a level (one reference for the caller), or null.
IDspSurface9* LevelSurface(const SDspTextureEntry& e, uint32_t level) {
  IDspSurface9* s = nullptr;
  if (e.kind == kDspTexture2D && e.texture) {
    static_cast<IDspTexture9*>(e.texture)->GetSurfaceLevel(level, &s);
  } else if (e.kind == kDspPixelBuffer && e.surface && level == 0) {
    s = e.surface;
    s->AddRef();
  }
  return s;
}

// Gives 0 once the object has been released, so loops over the levels then do nothing. A pixel
// buffer counts as one level.
uint32_t LevelCount(const SDspTextureEntry& e) {
  if (e.kind == kDspTexture2D) return e.texture ? e.texture->GetLevelCount() : 0;
  return e.surface ? 1 : 0;
}

}  // namespace

// Copies level 0 into an image with packed rows. False means that there is no surface or that it
// could not be locked, and image then keeps its old content.
bool CDspBaseTexturesDX9::ReadLevel0(SDspTextureEntry& entry, SDspImageData& image) {
  SDspLockedRect9 locked;
  IDspSurface9* s = LevelSurface(entry, 0);
  if (!s) return false;
  SDspSurfaceDesc9 desc;
  s->GetDesc(&desc);
  bool ok = DspSucceeded(s->LockRect(&locked, nullptr, D3DLOCK_READONLY));
  if (ok) {
    image = SDspImageData{};
    image.format = desc.format;
    image.fileFormat = DspPixelFormatFromD3D(desc.format);
    image.width = desc.width;
    image.height = desc.height;
    // Comes after format and size are set, as it makes room for the rows copied next.
    image.Allocate();
    const uint32_t pitch = DspFormatPitch(desc.format, desc.width);
    CopyRows(image.Surface(0, 0).data(), pitch, static_cast<const uint8_t*>(locked.bits),
             static_cast<uint32_t>(locked.pitch), pitch, DspFormatRowCount(desc.format, desc.height));
    s->UnlockRect();
  }
  s->Release();
  return ok;
}

namespace {
// Four formats are refused without asking the codecs. Both kinds of refusal give the same warning.
bool EncodeImage(const SDspImageData& image, uint32_t format, std::vector<uint8_t>& bytes) {
  if (format == kDspImagePpm || format == kDspImageDib || format == kDspImageHdr || format == kDspImagePfm ||
      !CDspImageCodecs::Instance().Save(image, format, bytes)) {
    CDbgLogger::Instance()->LogFormatted(kLogWarn, "Display", "Images cannot be saved in file format %u.", format);
    return false;
  }
  return true;
}
}  // namespace

void CDspBaseTexturesDX9::SaveTextureToStream(int32_t handle, uint32_t format, CBaseStreamOutput& out,
                                              bool writeSize) {
  SDspTextureEntry* entry = m_table.Get(handle);
  SDspImageData image;
  std::vector<uint8_t> bytes;
  // Reading and encoding are finished before the first byte goes out, so a failure leaves the
  // stream untouched, without even a size.
  if (!entry || entry->kind != kDspTexture2D || !ReadLevel0(*entry, image) || !EncodeImage(image, format, bytes)) {
    return;
  }
  if (writeSize) StreamWrite<uint32_t>(out, static_cast<uint32_t>(bytes.size()));
  out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void CDspBaseTexturesDX9::SavePixelBufferToFile(int32_t handle, const std::string& path, uint32_t format) {
  SDspTextureEntry* entry = m_table.Get(handle);
  SDspImageData image;
  std::vector<uint8_t> bytes;
  if (!entry || entry->kind != kDspPixelBuffer || !ReadLevel0(*entry, image) || !EncodeImage(image, format, bytes)) {
    return;
  }
  // Opened after the encoding has succeeded, so a failed save does not touch the file.
  CFsFileOutput file(path);
  file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// ---------------------------------------------------------------------------
// Sampler states

void CDspBaseTexturesDX9::SetSamplerState(int32_t handle, uint32_t code, uint32_t value) {
  SDspTextureEntry* e = m_table.Get(handle);
  if (!e) return;
  // Values are stored in the entry and not sent to the device here; the flag records that
  // something has changed.
  m_samplerStatesChanged = true;
  const bool oneLevel = e->info.mipLevels <= 1;
  switch (code) {
    case kDspSamplerFilters:
      e->filter[0] = e->filter[1] = value;
      // A texture with one level gets 0x601 as its mip filter whatever was asked, unless it
      // generates its mipmaps. A later kDspSamplerMipFilter makes no such exception.
      e->filter[2] = oneLevel && !(e->flags & kDspTexAutoMipmaps) ? 0x601 : value;
      break;
    case kDspSamplerMinFilter: e->filter[0] = value; break;
    case kDspSamplerMagFilter: e->filter[1] = value; break;
    case kDspSamplerMipFilter: e->filter[2] = oneLevel ? 0x601 : value; break;
    case kDspSamplerAddress: e->address[0] = e->address[1] = e->address[2] = value; break;
    case kDspSamplerAddressU: e->address[0] = value; break;
    case kDspSamplerAddressV: e->address[1] = value; break;
    case kDspSamplerAddressW: e->address[2] = value; break;
    case kDspSamplerAnisotropy: e->maxAnisotropy = value; break;
    case kDspSamplerProjected: e->projected = value; break;
    case kDspSamplerSrgb: e->srgb = value; break;
    default: break;
  }
}

void CDspBaseTexturesDX9::SetSamplerFloat(int32_t handle, uint32_t code, float value) {
  SDspTextureEntry* e = m_table.Get(handle);
  if (!e) return;
  // Raised before the code is looked at, so an unknown code also marks the states as changed while
  // it stores nothing.
  m_samplerStatesChanged = true;
  if (code == kDspSamplerLodBias) e->lodBias = value;
}

void CDspBaseTexturesDX9::SetSamplerColor(int32_t handle, uint32_t code, const float color[4]) {
  SDspTextureEntry* e = m_table.Get(handle);
  if (!e) return;
  m_samplerStatesChanged = true;
  if (code == kDspSamplerBorderColor) std::copy(color, color + 4, e->borderColor);
}

// Accepts the call and stores nothing.
void CDspBaseTexturesDX9::SetSamplerExtra(int32_t, uint32_t, uint32_t) {}

void CDspBaseTexturesDX9::SetUseOwnSamplerStates(int32_t handle, bool use) {
  SDspTextureEntry* e = m_table.Get(handle);
  if (!e) return;
  m_samplerStatesChanged = true;
  e->useOwnStates = use ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Pixel buffers

int32_t CDspBaseTexturesDX9::CreatePixelBuffer(uint32_t width, uint32_t height, uint32_t format) {
  // Pixel buffers live in system memory, which allows them to be locked and to take part in
  // UpdateSurface and GetRenderTargetData.
  SDspTextureEntry entry;
  entry.kind = kDspPixelBuffer;
  entry.flags = kDspTexSystemMemory;
  entry.info = SDspTextureInfo{width, height, static_cast<uint16_t>(DspPixelFormatBits(format)), 0, format,
                               kDspPixelBuffer, format};
  if (!CreateEntryObject(entry)) return -1;
  return Insert(entry, {}, {}, m_textureNames);
}

// Buffers have a name map of their own, so a texture and a buffer of the same name do not get in
// each other's way.
int32_t CDspBaseTexturesDX9::LoadPixelBuffer(const std::string& name) {
  std::string key, extension;
  SplitName(name, key, extension);
  if (const auto it = m_bufferNames.find(key); it != m_bufferNames.end()) return AddRefPixelBuffer(it->second);
  const std::string path = ResolveFile(name);
  std::vector<uint8_t> bytes;
  if (path.empty() || !ReadFile(path, bytes)) return -1;
  SDspImageData image;
  std::string error;
  // Compressed images are refused because the loop below addresses single pixels.
  if (!CDspImageCodecs::Instance().Load(bytes.data(), bytes.size(), image, error) || image.kind != kDspTexture2D ||
      DspFormatIsCompressed(image.format)) {
    return -1;
  }
  // Pixel buffers are A8R8G8B8 whatever the file held.
  SDspTextureEntry entry;
  entry.kind = kDspPixelBuffer;
  entry.flags = kDspTexSystemMemory;
  entry.info = SDspTextureInfo{image.width, image.height, 32, 0, kDspPfA8R8G8B8, kDspPixelBuffer, kDspPfA8R8G8B8};
  if (!CreateEntryObject(entry)) return -1;
  SDspLockedRect9 locked;
  if (DspFailed(entry.surface->LockRect(&locked, nullptr, 0))) {
    CDspBaseMainDX9::ReportError(E_FAIL, "Load pixelbuffer");
    // The entry is not in the table yet, so nobody else would release its surface.
    ReleaseObject(entry);
    return -1;
  }
  const uint32_t bpp = DspFormatBitsPerPixel(image.format) / 8;
  const uint32_t pitch = DspFormatPitch(image.format, image.width);
  for (uint32_t y = 0; y < image.height; ++y) {
    for (uint32_t x = 0; x < image.width; ++x) {
      uint32_t argb = 0;
      DspReadPixel(image.format, image.Surface(0, 0).data() + static_cast<size_t>(y) * pitch + x * bpp, argb);
      // The destination has 4 bytes per pixel, but its rows must be stepped by the locked pitch,
      // which may be larger than width x 4.
      DspWritePixel(D3DFMT_A8R8G8B8, static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch + x * 4,
                    argb);
    }
  }
  entry.surface->UnlockRect();
  // Registered in m_bufferNames, the map that ReleasePixelBuffer cleans up.
  return Insert(entry, key, path, m_bufferNames);
}

void CDspBaseTexturesDX9::CopyPixelBufferToTexture(int32_t buffer, int32_t texture, uint32_t x, uint32_t y) {
  SDspTextureEntry* b = m_table.Get(buffer);
  SDspTextureEntry* t = m_table.Get(texture);
  if (!b || !t || b->kind != kDspPixelBuffer || t->kind == kDspPixelBuffer || !b->surface || !m_device) return;
  // y counts from the bottom.
  const int64_t top = static_cast<int64_t>(t->info.height) - b->info.height - y;
  if (top < 0) return;
  IDspSurface9* dst = GetSurface(texture, 0, 0);
  if (!dst) return;
  // The fast copy needs a default pool destination and equal formats; anything else is converted
  // on the CPU.
  if (DspTexturePool(t->flags) == D3DPOOL_DEFAULT && b->d3dFormat == t->d3dFormat) {
    const int32_t point[2] = {static_cast<int32_t>(x), static_cast<int32_t>(top)};
    m_device->UpdateSurface(b->surface, nullptr, dst, point);
  } else {
    CpuCopy(b->surface, dst, x, static_cast<uint32_t>(top));
  }
  dst->Release();
}

// ---------------------------------------------------------------------------
// Binding, targets

bool CDspBaseTexturesDX9::GetTexture(int32_t handle, IDspTexture9*& out) {
  // The pointer is lent without a reference. It ends with the entry's object, which a release, a
  // reload or a reset can replace.
  const SDspTextureEntry* e = m_table.Get(handle);
  if (!e || e->kind != kDspTexture2D || !e->texture) return false;
  out = static_cast<IDspTexture9*>(e->texture);
  return true;
}


bool CDspBaseTexturesDX9::GetVolumeTexture(int32_t handle, IDspVolumeTexture9*& out) {
  const SDspTextureEntry* e = m_table.Get(handle);
  if (!e || e->kind != kDspTextureVolume || !e->texture) return false;
  out = static_cast<IDspVolumeTexture9*>(e->texture);
  return true;
}

void CDspBaseTexturesDX9::BindToStage(IDspDevice9* device, uint32_t stage, int32_t handle) {
  const SDspTextureEntry* e = m_table.Get(handle);
  // An unknown handle clears the stage, so no earlier texture stays bound by mistake.
  if (device) device->SetTexture(stage, e ? e->texture : nullptr);
}

namespace {

// One level of one face of any texture kind, locked.
struct SLockedLevel {
  uint8_t* bits = nullptr;
  // slicePitch is 0 for everything but volumes, where it is not needed because there is a single
  // slice.
  uint32_t pitch = 0, slicePitch = 0;
};

// face matters for cubes alone. UnlockLevel has to get the same kind, face and level.
bool LockLevel(IDspBaseTexture9* texture, uint32_t kind, uint32_t face, uint32_t level, uint32_t flags,
               SLockedLevel& out) {
  if (kind == kDspTextureVolume) {
    SDspLockedBox9 box;
    if (DspFailed(static_cast<IDspVolumeTexture9*>(texture)->LockBox(level, &box, nullptr, flags))) return false;
    out = {static_cast<uint8_t*>(box.bits), static_cast<uint32_t>(box.rowPitch), static_cast<uint32_t>(box.slicePitch)};
    return true;
  }
  SDspLockedRect9 rect;
  const DspResult r =
      kind == kDspTextureCube
          ? static_cast<IDspCubeTexture9*>(texture)->LockRect(static_cast<EDspD3DCubeFace>(face), level, &rect, nullptr,
                                                              flags)
          : static_cast<IDspTexture9*>(texture)->LockRect(level, &rect, nullptr, flags);
  if (DspFailed(r)) return false;
  out = {static_cast<uint8_t*>(rect.bits), static_cast<uint32_t>(rect.pitch), 0};
  return true;
}

void UnlockLevel(IDspBaseTexture9* texture, uint32_t kind, uint32_t face, uint32_t level) {
  if (kind == kDspTextureVolume) {
    static_cast<IDspVolumeTexture9*>(texture)->UnlockBox(level);
  } else if (kind == kDspTextureCube) {
    static_cast<IDspCubeTexture9*>(texture)->UnlockRect(static_cast<EDspD3DCubeFace>(face), level);
  } else {
    static_cast<IDspTexture9*>(texture)->UnlockRect(level);
  }
}

}  // namespace

// Reads level 0 back, filters the smaller levels on the CPU and writes them over the existing
// ones. The texture must be lockable and must already have its levels; none are added.
bool CDspBaseTexturesDX9::GenerateMipLevels(int32_t handle) {
  SDspTextureEntry* e = m_table.Get(handle);
  if (!e || !e->texture) return false;
  const uint32_t levels = e->texture->GetLevelCount();
  // With a single level there is nothing to fill, which counts as success.
  if (levels <= 1) return true;
  SDspImageData image;
  image.kind = e->kind;
  if (e->kind == kDspTextureVolume) {
    SDspVolumeDesc9 desc;
    static_cast<IDspVolumeTexture9*>(e->texture)->GetLevelDesc(0, &desc);
    image.format = desc.format;
    image.width = desc.width;
    image.height = desc.height;
    image.depth = desc.depth;
  } else {
    SDspSurfaceDesc9 desc;
    if (e->kind == kDspTextureCube) {
      static_cast<IDspCubeTexture9*>(e->texture)->GetLevelDesc(0, &desc);
    } else {
      static_cast<IDspTexture9*>(e->texture)->GetLevelDesc(0, &desc);
    }
    image.format = desc.format;
    image.width = desc.width;
    image.height = desc.height;
  }
  image.Allocate();
  // Read every face's level 0 first: nothing is written unless all of it can be filtered.
  const uint32_t pitch = DspFormatPitch(image.format, image.width);
  const uint32_t rows = DspFormatRowCount(image.format, image.height);
  for (uint32_t face = 0; face < image.FaceCount(); ++face) {
    SLockedLevel locked;
    if (!LockLevel(e->texture, e->kind, face, 0, D3DLOCK_READONLY, locked)) return false;
    uint8_t* out = image.Surface(face, 0).data();
    for (uint32_t z = 0; z < image.depth; ++z) {
      CopyRows(out + static_cast<size_t>(z) * pitch * rows, pitch, locked.bits + static_cast<size_t>(z) * locked.slicePitch,
               locked.pitch, pitch, rows);
    }
    UnlockLevel(e->texture, e->kind, face, 0);
  }
  // If the chain cannot be built, the texture has not been changed yet.
  if (!DspBuildMipChain(image, (e->flags & kDspTexPointMipmaps) != 0)) return false;
  for (uint32_t face = 0; face < image.FaceCount(); ++face) {
    // Starts at 1, since level 0 is the source, and stops at the shorter chain: a 256 x 256
    // texture with 4 levels gets levels 1 to 3 out of the 9 that can be built.
    for (uint32_t level = 1; level < std::min(levels, image.levels); ++level) {
      SLockedLevel locked;
      if (!LockLevel(e->texture, e->kind, face, level, 0, locked)) return false;
      FillLocked(locked.bits, locked.pitch, locked.slicePitch, image.Surface(face, level), image.format,
                 DspMipExtent(image.width, level), DspMipExtent(image.height, level), DspMipExtent(image.depth, level));
      UnlockLevel(e->texture, e->kind, face, level);
    }
  }
  return true;
}

bool CDspBaseTexturesDX9::SetAsRenderTarget(IDspDevice9* device, int32_t handle) {
  const SDspTextureEntry* e = m_table.Get(handle);
  if (!device || !e || !(e->flags & kDspTexRenderTarget)) return false;
  IDspSurface9* surface = GetSurface(handle, 0, 0);
  if (!surface) return false;
  const bool ok = DspSucceeded(device->SetRenderTarget(0, surface));
  // The device holds its own reference to a bound render target, so the one from GetSurface can go
  // at once.
  surface->Release();
  return ok;
}

bool CDspBaseTexturesDX9::ReadRenderTarget(int32_t handle, IDspSurface9* renderTarget) {
  const SDspTextureEntry* e = m_table.Get(handle);
  if (!m_device || !e || e->kind != kDspPixelBuffer || !e->surface || !renderTarget) return false;
  // GetRenderTargetData writes to system memory, which is why the destination has to be a pixel
  // buffer. It fails if size or format differ from the target's.
  return DspSucceeded(m_device->GetRenderTargetData(renderTarget, e->surface));
}

// ---------------------------------------------------------------------------
// Reloads and device resets

void CDspBaseTexturesDX9::ReloadAllTextures() {
  // Uses the stored detail of each texture, so a changed detail bias takes effect. Textures
  // without a file are skipped, and one that fails to load keeps its old object.
  for (SDspTextureEntry* e = m_table.First(); e; e = m_table.Next()) {
    if (e->path.empty() || e->kind == kDspPixelBuffer) continue;
    Reload(*e, e->flags, e->detail);
  }
}

// Copies the levels into memory as packed rows, because the object is about to be released.
// PutBackLevels is the counterpart after the reset.
void CDspBaseTexturesDX9::KeepLevels(SDspTextureEntry& entry) {
  entry.keptLevels.clear();
  const uint32_t levels = LevelCount(entry);
  for (uint32_t level = 0; level < levels; ++level) {
    IDspSurface9* s = LevelSurface(entry, level);
    if (!s) break;
    SDspSurfaceDesc9 desc;
    s->GetDesc(&desc);
    SDspLockedRect9 locked;
    if (DspSucceeded(s->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      const uint32_t pitch = DspFormatPitch(desc.format, desc.width);
      const uint32_t rows = DspFormatRowCount(desc.format, desc.height);
      std::vector<uint8_t>& kept = entry.keptLevels.emplace_back(size_t{pitch} * rows);
      CopyRows(kept.data(), pitch, static_cast<const uint8_t*>(locked.bits), static_cast<uint32_t>(locked.pitch),
               pitch, rows);
      s->UnlockRect();
    }
    s->Release();
  }
}

void CDspBaseTexturesDX9::PutBackLevels(SDspTextureEntry& entry) {
  // Limited by both counts. With nothing kept the loop does not run, so OnResetDevice may call
  // this for render targets too.
  const uint32_t levels = std::min<uint32_t>(LevelCount(entry), static_cast<uint32_t>(entry.keptLevels.size()));
  for (uint32_t level = 0; level < levels; ++level) {
    IDspSurface9* s = LevelSurface(entry, level);
    if (!s) break;
    SDspSurfaceDesc9 desc;
    s->GetDesc(&desc);
    const uint32_t pitch = DspFormatPitch(desc.format, desc.width);
    const uint32_t rows = DspFormatRowCount(desc.format, desc.height);
    const std::vector<uint8_t>& kept = entry.keptLevels[level];
    SDspLockedRect9 locked;
    // A level of another size than the one kept (never expected) stays as made.
    if (kept.size() == size_t{pitch} * rows && DspSucceeded(s->LockRect(&locked, nullptr, 0))) {
      CopyRows(static_cast<uint8_t*>(locked.bits), static_cast<uint32_t>(locked.pitch), kept.data(), pitch, pitch,
               rows);
      s->UnlockRect();
    }
    s->Release();
  }
  entry.keptLevels.clear();
  // Clearing has freed the copies; this returns the list's own storage as well.
  entry.keptLevels.shrink_to_fit();
}

// Table entries survive with their handles, names and counts; their device objects go. Everything
// kept must be read here, before the reset.
void CDspBaseTexturesDX9::OnLostDevice() {
  // A lock cannot outlive the object it belongs to, so it is ended first.
  if (m_locked != -1) UnlockTexture();
  for (SDspTextureEntry* e = m_table.First(); e; e = m_table.Next()) {
    // Managed textures have neither flag and stay, as Direct3D looks after them.
    if (!(e->flags & (kDspTexSystemMemory | kDspTexDefaultPool))) continue;
    // The order counts: after the release there would be no levels left to copy.
    if (KeepsLevelsAcrossReset(*e)) KeepLevels(*e);
    ReleaseObject(*e);
  }
}

void CDspBaseTexturesDX9::OnResetDevice(IDspDevice9* device) {
  // Set first, because the reloads and creations below use m_device.
  m_device = device;
  for (SDspTextureEntry* e = m_table.First(); e; e = m_table.Next()) {
    // Entries marked as not recreated stay in the table without an object; whoever made them has
    // to replace them.
    if (!(e->flags & (kDspTexSystemMemory | kDspTexDefaultPool)) || (e->flags & kDspTexNotRecreated)) continue;
    if (!e->path.empty() && e->kind != kDspPixelBuffer) {
      // Repeats the load with the entry's own flags and detail, so the same handle gets its
      // texture back.
      Reload(*e, e->flags, e->detail);
    } else if (CreateEntryObject(*e)) {
      PutBackLevels(*e);
    }
    // Copies are dropped here even if the object could not be made again, so they do not take up
    // memory until the next reset.
    e->keptLevels.clear();
  }
}
