#pragma once
// One prototype per effect file: every effect shown is a copy of its
// prototype, so showing an effect many times costs one parse. Keys fold
// letter case only; other spellings of a path are other keys.

#include <map>
#include <memory>
#include <string>

#include "base/BaseSingleton.h"

class CDrwNode;
class CDrwNodeLink;
class CFxNodeMaster;
class CFxNodeMasterHelper;
class CSkSkeletonPose;
class CTrnHeightField;
class IDrwRenderScene;

class CFxCache : public CBaseSingletonT<CFxCache> {
 public:
  ~CFxCache() override;

  // The prototype of the file, parsed on first request (or again with
  // `rebuild`); later requests hand it this call's nodes, skeletons and
  // mapper. The height field stays the one of the first request.
  CFxNodeMaster* Get(const std::string& file, CTrnHeightField* heightField, CDrwNode* source, CDrwNode* destination,
                     CSkSkeletonPose* sourceSkeleton, CSkSkeletonPose* destinationSkeleton,
                     CFxNodeMasterHelper* mapper, bool rebuild);
  // A playable copy of the prototype, attached through `link` when given.
  CFxNodeMaster* CreateInstance(const std::string& file, IDrwRenderScene* scene, CTrnHeightField* heightField,
                                CDrwNode* source, CDrwNode* destination, CSkSkeletonPose* sourceSkeleton,
                                CSkSkeletonPose* destinationSkeleton, CFxNodeMasterHelper* mapper, CDrwNodeLink* link,
                                bool rebuild);
  // Detaches and deletes every prototype; copies made from them stay valid.
  void Clear();
  size_t GetCount() const { return m_prototypes.size(); }

 private:
  friend class CBaseSingletonT<CFxCache>;
  CFxCache() = default;

  std::map<std::string, std::unique_ptr<CFxNodeMaster>> m_prototypes;
};
