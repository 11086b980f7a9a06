/*
 * Keeps a named position, loads, saves and checksums it, and finds it again by name through the id
 * registry. Names are compared in upper case, and SetName relies on the same lookup to keep them
 * distinct. The start location search builds on it too, with travel stones as the fallback.
 */
#include "gd/world/GdPortalPoint.h"

#include <stdexcept>

#include "base/BaseStream.h"
#include "base/StringConversion.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdObject.h"
#include "gd/entity/GdTarget.h"
#include "gd/entity/GdTerrain.h"

CGdPortalPoint::CGdPortalPoint(const CGeoVector3& position)
    : CGdEntityPositioned(kGdCategoryPortalPoint, 0, position, 0.0f) {}

CGdPortalPoint::CGdPortalPoint(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntityPositioned(kGdCategoryPortalPoint, 0, in, mode, load) {
  // The version byte stands between the base class data and the name, as Save writes them; both
  // sides must change together.
  const uint8_t version = StreamRead<uint8_t>(in);
  // An unlisted version cannot be read past: what follows would be misread.
  if (version != kVersion) {
    throw std::runtime_error(std::string("CGdPortalPoint::CGdPortalPoint: ") +
                             (mode == kGdModeMap ? "mapfile" : "savefile") +
                             ": wrong version! (Version: " + std::to_string(version) + ")");
  }
  StreamReadString(in, m_name);
}

void CGdPortalPoint::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntityPositioned::Save(out, mode, save);
  StreamWrite<uint8_t>(out, kVersion);
  StreamWriteString(out, m_name);
}

void CGdPortalPoint::ComputeChecksum(CBaseStreamOutput& out) {
  CGdEntityPositioned::ComputeChecksum(out);
  StreamWriteString(out, m_name);
}

CGdTarget CGdPortalPoint::GetTarget() const {
  CGdTarget target;
  target.InitEntity(kGdCategoryPortalPoint, GetId(), GetWorldPosition().x, GetWorldPosition().z);
  return target;
}

void CGdPortalPoint::SetPosition(const CGeoVector3& position) {
  CGdEntityPositioned::SetPosition({position.x, GdTerrainHeightAt(position.x, position.z), position.z});
}

// With "Gate" and "GATEZ" in use, "gate" becomes "gateZZ". Without a registry the lookup finds
// nothing and the name is kept as given.
void CGdPortalPoint::SetName(const std::string& name, bool force) {
  std::string candidate = name;
  if (!force) {
    while (FindByName(candidate)) candidate += "Z";
  }
  m_name = candidate;
}

CGdPortalPoint* CGdPortalPoint::FindByName(const std::string& name) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return nullptr;
  const std::string wanted = StringToUpper(name);
  CGdEntityIterator it(*registry, kGdCategoryPortalPoint);
  while (CGdEntity* e = it.Next()) {
    // The unchecked cast relies on the iterator yielding this category alone, which both
    // constructors pass to the base class.
    auto* point = static_cast<CGdPortalPoint*>(e);
    if (StringToUpper(point->m_name) == wanted) return point;
  }
  return nullptr;
}

// The name must not be null, since it is turned into a std::string. On failure x and y keep their
// values; on success y receives the world z.
bool GdFindStartLocation(const char* name, float& x, float& y) {
  const CGdEntityPositioned* at = CGdPortalPoint::FindByName(name);
  if (!at) at = CGdObject::FindTravelStoneByName(name);
  if (!at) return false;
  x = at->GetWorldPosition().x;
  y = at->GetWorldPosition().z;
  return true;
}
