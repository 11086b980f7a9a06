/*
 * Loads a display model: mesh, joint map, skeleton, skin, locators, collision geometry and box
 * trees. The first four bytes of a file choose between a flat list of tagged chunks and a resource
 * container, and both paths end in the same Read methods. The level in the low bits of the flags
 * must be set before reading, since it decides which variants are taken. Damage to a single record
 * is mostly reported and survived, whereas a truncated chunk list discards everything.
 */
#include "dsp/DrwResource.h"

#include <vector>

#include "base/BaseMemoryStream.h"
#include "base/BaseStream.h"
#include "base/DbgAssert.h"
#include "base/FsFile.h"
#include "dsp/DspBaseMain.h"
#include "dsp/DspJointMap.h"
#include "dsp/DspMeshFile.h"
#include "dsp/DspTexture.h"
#include "dsp/SkSkinInfo.h"
#include "dsp/sk/SkSkeleton.h"
#include "geo/GeoLocatorList.h"
#include "geo/GeoMesh.h"
#include "geo/GeoOBBTree.h"
#include "geo/GeoResourceFile.h"

namespace {

// Packs four characters with the first in the highest byte, so "mesh" becomes 0x6D657368. The
// array size of 5 counts the terminator, and the uint8_t casts keep a negative char from spreading
// its sign bits.
constexpr uint32_t Tag(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
         uint32_t(uint8_t(s[3]));
}
constexpr uint32_t kTagEnd = Tag("EOF.");
constexpr uint32_t kTagMesh = Tag("mesh");
constexpr uint32_t kTagSkeleton = Tag("skel");
constexpr uint32_t kTagSkin = Tag("skin");
constexpr uint32_t kTagJoints = Tag("join");
constexpr uint32_t kTagLocators = Tag("loca");
constexpr uint32_t kTagGeometry = Tag("geom");

// The assertion report of a damaged resource, named by its source.
void Report(const char* source, const std::string& message) { BaseAssert(source, 0, message.c_str()); }

}  // namespace

CDrwResource::CDrwResource(const std::string& path, uint32_t flags) {
  SetLevel(flags);
  // Textures named by the materials are found beside the file.
  if (CDspBaseTextures* textures = CDspBaseTextures::Get()) {
    const size_t slash = path.find_last_of("/\\");
    // The slash is kept, so "models/tree.x" searches in "models/".
    textures->SetSearchPath(slash == std::string::npos ? std::string() : path.substr(0, slash + 1), 1);
  }
  CFsFileInput file(path);
  // A file shorter than four bytes yields marker 0 instead of a read past its end.
  const uint32_t marker = file.GetRemaining() >= 4 ? StreamRead<uint32_t>(file) : 0;
  if (marker == kMarker) {
    ReadChunks(file);
  } else if (marker == CGeoResourceFile::kMagic) {
    // Steps back over the marker, because the container reads the file from its own beginning.
    file.SeekRelative(-4);
    CGeoResourceFile container;
    container.Open(file);  // a wrong version throws to the caller
    ReadContainer(container);
    container.Close();
  } else {
    Report("DrwResource", "File marker not verified. Is this a display resource file?");
  }
}

// Reads no marker: the stream must already stand behind it, at the version word that ReadChunks
// expects first.
CDrwResource::CDrwResource(CBaseStreamInputSeekable& stream, uint32_t flags) {
  SetLevel(flags);
  ReadChunks(stream);
}

CDrwResource::~CDrwResource() = default;

void CDrwResource::SetLevel(uint32_t flags) {
  m_flags = flags;
  // Level 0 in the flags means no choice was made, so the driver's shader model supplies it.
  // Without a driver it stays 0.
  if ((m_flags & 7) == 0) {
    if (CDspBaseMain* main = GetDisplayDriver()) m_flags |= main->GetShaderModel() & 7;
  }
}

// An item is refused only if its level is above the resource's and neither is 0: item 3 is refused
// at resource level 2, item 2 is accepted at level 3, and 0 on either side accepts.
bool CDrwResource::IsLevelAccepted(uint32_t itemLevel, uint32_t resourceLevel) {
  return !(itemLevel > resourceLevel && itemLevel != 0 && resourceLevel != 0);
}

// Empties all parts together with the count and the two shape indices, so that no index is left
// pointing at a mesh that is gone.
void CDrwResource::Clear() {
  m_jointMap.reset();
  m_meshFile.reset();
  for (auto& m : m_geoMeshes) m.reset();
  for (auto& t : m_trees) t.reset();
  m_geoMeshCount = 0;
  m_collisionIndex = m_occlusionIndex = -1;
  m_skinInfo.reset();
  m_skeleton.reset();
  m_locators.reset();
  m_pivot[0] = m_pivot[1] = m_pivot[2] = 0.0f;
}

// Reads the version, then chunks of tag, size, level and body until the end tag. The end tag
// stands alone, with no size or level behind it, so it is tested before those are read.
void CDrwResource::ReadChunks(CBaseStreamInputSeekable& in) {
  try {
    if (StreamRead<uint32_t>(in) != 1) {
      Report("DrwResource", "Unknown file version");
      return;
    }
    std::vector<uint8_t> body;
    for (;;) {
      const uint32_t tag = StreamRead<uint32_t>(in);
      if (tag == kTagEnd) return;
      const uint32_t size = StreamRead<uint32_t>(in);
      const uint32_t level = StreamRead<uint32_t>(in) & 7;
      // The body is bounded by the bytes left before anything is read or kept.
      StreamCheckRemaining(in, size);
      if (!IsLevelAccepted(level, GetLevel())) {
        // The body must be skipped even though it is unwanted, or the next tag would be read from
        // the middle of it.
        in.SeekRelative(static_cast<int32_t>(size));
        continue;
      }
      body.resize(size);
      if (size) in.Read(body.data(), size);
      // Each reader gets a stream over its own body. It cannot run into the next chunk, and the
      // file position is right however much of the body it consumes.
      CBaseMemoryStreamInput chunk(body.data(), size, false);
      switch (tag) {
        case kTagMesh:
          // The first accepted chunk of a kind wins and later ones are dropped, so the order of
          // variants in the file matters.
          if (!m_meshFile) ReadMeshFile(chunk);
          break;
        case kTagSkeleton:
          // A skeleton that fails to read leaves the pointer null, so a later one may still be
          // taken; a skin, joint map or locator list keeps its place even after a failed read.
          if (!m_skeleton) ReadSkeleton(chunk);
          break;
        case kTagSkin:
          if (!m_skinInfo) ReadSkinInfo(chunk);
          break;
        case kTagJoints:
          if (!m_jointMap) ReadJointMap(chunk);
          break;
        case kTagLocators:
          if (!m_locators) ReadLocators(chunk);
          break;
        case kTagGeometry:
          // The slot is used up even when the mesh turns out unreadable; geometry beyond
          // kMaxShapes is ignored.
          if (m_geoMeshCount < kMaxShapes) ReadGeoMesh(chunk, m_geoMeshCount++);
          break;
        default:
          Report("DrwResource", "Unknown chunk in resource");
          break;
      }
    }
  } catch (const CBaseStreamException& e) {
    // A chunk past the end of the file, or no end tag: nothing of it is kept.
    Clear();
    Report("DrwResource", "Truncated resource file: " + e.GetMessage());
  }
}

// Mesh file and joint map take the first variant whose level is accepted, while skeleton and skin
// take the first variant without looking at its level. No stream exception is caught around these
// reads, so one that a reader does not handle reaches the caller.
void CDrwResource::ReadContainer(const CGeoResourceFile& file) {
  for (CGeoResourceIterator it(file, "CDspMeshFile", CGeoResourceIterator::kModeVariants); it.IsValid(); it.Next()) {
    if (IsLevelAccepted(it.GetEntry().GetLevel(), GetLevel())) {
      ReadMeshFile(*it.OpenStream());
      break;
    }
  }
  for (CGeoResourceIterator it(file, "CDspJointMap", CGeoResourceIterator::kModeVariants); it.IsValid(); it.Next()) {
    if (IsLevelAccepted(it.GetEntry().GetLevel(), GetLevel())) {
      ReadJointMap(*it.OpenStream());
      break;
    }
  }
  if (CGeoResourceIterator it(file, "CSkSkeleton", CGeoResourceIterator::kModeVariants); it.IsValid()) {
    ReadSkeleton(*it.OpenStream());
  }
  if (CGeoResourceIterator it(file, "CSkSkinInfo", CGeoResourceIterator::kModeVariants); it.IsValid()) {
    ReadSkinInfo(*it.OpenStream());
  }
  const uint32_t collisionKey = CGeoResourceFile::KeyOf("collisionShape");
  const uint32_t occlusionKey = CGeoResourceFile::KeyOf("occlusionShape");
  for (CGeoResourceIterator it(file, "CGeoMesh", CGeoResourceIterator::kModeSubtree);
       it.IsValid() && m_geoMeshCount < kMaxShapes; it.Next()) {
    const uint32_t slot = m_geoMeshCount++;
    // An entry without data still takes a slot, as an empty mesh, so it can be the named collision
    // or occlusion shape.
    if (it.GetEntry().dataSize) {
      ReadGeoMesh(*it.OpenStream(), slot);
    } else {
      m_geoMeshes[slot] = std::make_unique<CGeoMesh>();
    }
    if (it.GetEntry().key == collisionKey) m_collisionIndex = static_cast<int32_t>(slot);
    if (it.GetEntry().key == occlusionKey) m_occlusionIndex = static_cast<int32_t>(slot);
  }
  uint32_t trees = 0;
  for (CGeoResourceIterator it(file, "CGeoOBBTree", CGeoResourceIterator::kModeSubtree);
       it.IsValid() && it.GetEntry().dataSize && trees < kMaxShapes; it.Next()) {
    auto stream = it.OpenStream();
    try {
      m_trees[trees] = std::make_unique<CGeoOBBTree>(*stream);
      // Counted only after the constructor succeeded: if the second of three trees fails, the
      // third goes into slot 1 and the trees stay contiguous.
      ++trees;
    } catch (const CBaseStreamException& e) {
      Report("GeoOBBTree", "CGeoOBBTree: " + e.GetMessage());
    }
  }
  if (const uint32_t locators = CGeoLocatorList::FindEntry(file)) ReadLocators(*file.OpenStream(locators));
  if (m_locators && m_meshFile) {
    if (const SGeoLocator* pivot = m_locators->Find(SGeoLocator::kTypePivot)) {
      const float* box = m_meshFile->GetBox();
      // The pivot is kept relative to the centre of the mesh's box, whose six floats hold one
      // corner and then the opposite one. With x from 0 to 4 and a locator at 3, the result is 3 -
      // 2 = 1.
      for (int i = 0; i < 3; ++i) m_pivot[i] = pivot->GetPosition()[i] - (box[i] + box[i + 3]) * 0.5f;
    }
  }
}

void CDrwResource::ReadMeshFile(CBaseStreamInputSeekable& in) { m_meshFile = std::make_unique<CDspMeshFile>(in); }

void CDrwResource::ReadJointMap(CBaseStreamInputSeekable& in) {
  m_jointMap = std::make_unique<CDspJointMap>();
  std::string error;
  if (!m_jointMap->Read(in, error)) Report("DspJointMap", error);
}

void CDrwResource::ReadSkinInfo(CBaseStreamInputSeekable& in) {
  m_skinInfo = std::make_unique<CSkSkinInfo>();
  std::string error;
  if (!m_skinInfo->Read(in, error)) Report("SkSkinInfo", error);
}

void CDrwResource::ReadLocators(CBaseStreamInputSeekable& in) {
  m_locators = std::make_unique<CGeoLocatorList>();
  std::string error;
  if (!m_locators->Read(in, error)) Report("GdLocatorList", error);
}

void CDrwResource::ReadGeoMesh(CBaseStreamInputSeekable& in, uint32_t slot) {
  try {
    m_geoMeshes[slot] = std::make_unique<CGeoMesh>(in);
  } catch (const CBaseStreamException& e) {
    // The record stays an empty mesh, as for a wrong version.
    m_geoMeshes[slot] = std::make_unique<CGeoMesh>();
    // Reads the first word again to tell a wrong version from a short record; anything but 1 is
    // reported as a version error. This relies on the stream beginning at the record itself.
    in.Seek(0);
    const bool version = in.GetRemaining() >= 4 && StreamRead<uint32_t>(in) != 1;
    Report("GeoMesh", version ? std::string("CGeoMesh: Unkown file version") : "CGeoMesh: " + e.GetMessage());
  }
}

// Reads into a local object and hands it over only when complete and with bones, so a non-null
// m_skeleton has at least one bone.
void CDrwResource::ReadSkeleton(CBaseStreamInputSeekable& in) {
  auto skeleton = std::make_unique<CSkSkeleton>();
  try {
    skeleton->Read(in);
  } catch (const CBaseStreamException& e) {
    // A short record is that record's fault alone: the rest of the model stays.
    Report("SkSkeleton", "CSkSkeleton: " + e.GetMessage());
    return;
  }
  // An unknown version or a refused record reads as no bones (and was logged).
  if (skeleton->GetBoneCount()) m_skeleton = std::move(skeleton);
}
