/*
 * Resolves a target against the id registry and moves it through streams. IsValid, GetEntity and
 * the refreshing GetPosition ask the registry anew on each call, so the target holds no entity
 * pointer, just the reference and the last known point. WriteCrc and Read handle the same five
 * values in the same order and have to change together.
 */
#include "gd/entity/GdTarget.h"

#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdDump.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdEntityCast.h"
#include "gd/entity/GdEntityPositioned.h"
#include "gd/entity/GdIdAdministration.h"

CGdTarget CGdTarget::AtPoint(const SGdPoint2& point) {
  CGdTarget t;
  t.ref.category = kGdCategoryWorld;
  t.x = point.x;
  t.y = point.y;
  return t;
}

void CGdTarget::InitEntity(uint32_t category, uint32_t id, float px, float py) {
  *this = CGdTarget();
  ref.Set(category, 0, id);
  x = px;
  y = py;
}

bool CGdTarget::IsValid() const {
  if (ref.category == 0) return false;
  if (ref.category == kGdCategoryWorld) return true;
  const CGdIdAdministration* registry = GetGdIdAdministration();
  // Without a registry an entity reference counts as invalid. GetPosition relies on this: once
  // past its IsValid check, an entity category implies that a registry exists.
  return registry && registry->IsRefValid(ref);
}

CGdEntity* CGdTarget::GetEntity() const {
  const CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* entity = registry ? registry->GetEntityByRef(ref) : nullptr;
  if (!entity) return nullptr;
  // Entities of other categories are returned whatever IsAlive says.
  if ((ref.category == kGdCategoryFigure || ref.category == kGdCategoryBuilding) && !entity->IsAlive()) return nullptr;
  return entity;
}

SGdPoint2 CGdTarget::GetPosition(bool refresh) {
  if (!refresh) return {x, y};
  if (!IsValid()) return {};
  switch (ref.category) {
    case kGdCategoryFigure:
    case kGdCategoryObject:
    case kGdCategoryObjectResource: {
      // The entity itself, alive or not: a corpse is followed.
      const CGdIdAdministration* registry = GetGdIdAdministration();
      if (const auto* e = GdAsPositioned(registry->GetEntityByRef(ref))) {
        // World z goes into the stored y and the height is dropped: an entity at (10, 3, 25)
        // leaves the target at (10, 25). If the cast gives null, the last stored point stands.
        x = e->GetWorldPosition().x;
        y = e->GetWorldPosition().z;
      }
      return {x, y};
    }
    case kGdCategoryBuilding:
    case kGdCategoryWorld:
      return {x, y};
    default:
      return {};
  }
}

void CGdTarget::WriteCrc(CBaseStreamOutput& out) const {
  StreamWriteRun<uint32_t, uint32_t, uint32_t, float, float>(out, ref.category, ref.subCategory, ref.id, x, y);
}

void CGdTarget::Read(CBaseStreamInput& in) {
  ref.Read(in);
  x = StreamRead<float>(in);
  y = StreamRead<float>(in);
}

void CGdTarget::Dump(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  WriteCrc(crc);
  out.Write("# CGdTarget #\n");
  GdDumpLine(out, "Crc", crc.GetValue());
  GdDumpLine(out, "ID (ID, Category)", std::to_string(ref.id) + ", " + std::to_string(ref.category));
  GdDumpLine(out, "Position x, y", GdFormatFloat(x) + ", " + GdFormatFloat(y));
  out.Write("# \\CGdTarget #\n");
}
