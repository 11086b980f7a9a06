/*
 * Keeps one parsed effect per file name and makes the effects that are shown by copying it. Get
 * finds or builds the prototype and points it at the caller's nodes and skeletons, and
 * CreateInstance copies it straight after, so the copy starts from those settings.
 */
#include "fx/FxCache.h"

#include "base/StringConversion.h"
#include "fx/FxNodeMaster.h"

CFxCache::~CFxCache() { Clear(); }

CFxNodeMaster* CFxCache::Get(const std::string& file, CTrnHeightField* heightField, CDrwNode* source,
                             CDrwNode* destination, CSkSkeletonPose* sourceSkeleton,
                             CSkSkeletonPose* destinationSkeleton, CFxNodeMasterHelper* mapper, bool rebuild) {
  std::unique_ptr<CFxNodeMaster>& entry = m_prototypes[StringToUpper(file)];
  if (!entry || rebuild) {
    entry = std::make_unique<CFxNodeMaster>(file, heightField, source, destination, sourceSkeleton,
                                            destinationSkeleton, mapper);
  } else {
    // The prototype is shared by all requests for the file, so whatever the last caller left in it
    // is replaced before anyone copies it.
    SFxContext& context = entry->GetOwnContext();
    context.sourceNode = source;
    context.destinationNode = destination;
    context.sourceSkeleton = sourceSkeleton;
    context.destinationSkeleton = destinationSkeleton;
    entry->SetContext(&context);
    entry->SetSlotMapper(mapper);
  }
  // The prototype never owns the mapper: its copies do.
  entry->SetOwnsSlotMapper(0);
  // The cache keeps ownership; the pointer ends with a rebuild of the same file or with Clear.
  return entry.get();
}

CFxNodeMaster* CFxCache::CreateInstance(const std::string& file, IDrwRenderScene* scene,
                                        CTrnHeightField* heightField, CDrwNode* source, CDrwNode* destination,
                                        CSkSkeletonPose* sourceSkeleton, CSkSkeletonPose* destinationSkeleton,
                                        CFxNodeMasterHelper* mapper, CDrwNodeLink* link, bool rebuild) {
  CFxNodeMaster* prototype =
      Get(file, heightField, source, destination, sourceSkeleton, destinationSkeleton, mapper, rebuild);
  // The caller receives a new object that the cache does not track or delete.
  return new CFxNodeMaster(*prototype, scene, link);
}

void CFxCache::Clear() {
  for (auto& [key, prototype] : m_prototypes) prototype->SetParentLink(nullptr);
  m_prototypes.clear();
}
