#pragma once
// An effect instance: an effect node that is also the scene node its element
// nodes hang from. It owns the effect context (clock, size, power, the nodes
// and skeletons the effect plays between, the terrain) and the effect's
// sound description. Prototypes are copied into playable instances; nested
// effects share their owner's context.

#include <cstdint>
#include <memory>
#include <string>

#include "base/GeoBox.h"
#include "base/GeoTransform.h"
#include "dsp/drw/DrwNode.h"
#include "fx/FxContext.h"
#include "fx/FxNode.h"
#include "fx/FxVariantManager.h"

// Maps the slot names of effect links to the bones of the visual that shows
// the effect. The base keeps names as they are.
class CFxNodeMasterHelper {
 public:
  enum ESide : int32_t { kSource = 0, kDestination = 1 };
  virtual ~CFxNodeMasterHelper() = default;
  virtual std::string MapSlotName(const std::string& name, int32_t side);
};

class CDrwResource;
class CSkAnimation;
class CSkSkeletonPose;
class CTrnHeightField;
class TiXmlElement;
struct SSkAnimNode;
struct SFxLoadState;

class CFxNodeMaster : public CFxNode, public CDrwNode {
 public:
  // Nested effect files deeper than this are skipped (with a log line), as
  // is a file that nests itself directly or through others.
  static constexpr size_t kMaxNestingDepth = 16;

  // A prototype read from an effect definition file: no scene context, no
  // link. A file that cannot be opened is logged and leaves it empty.
  CFxNodeMaster(const std::string& file, CTrnHeightField* heightField, CDrwNode* source, CDrwNode* destination,
                CSkSkeletonPose* sourceSkeleton, CSkSkeletonPose* destinationSkeleton, CFxNodeMasterHelper* mapper);
  // Expired instances delete themselves during their update while this is
  // set; the visual layer clears it and removes expired effects itself.
  static inline int32_t s_deleteExpired = 1;

  // An empty nested effect sharing its owner's context.
  CFxNodeMaster(SFxContext* context, IDrwRenderScene* scene, CDrwNodeLink* link, CFxNodeMasterHelper* mapper);
  // A playable copy of a prototype: tracks, children (through new links that
  // map their slots with the mapper) and sound description; its time window
  // starts anew. Attached through `link` when one is given.
  CFxNodeMaster(const CFxNodeMaster& prototype, IDrwRenderScene* scene, CDrwNodeLink* link);
  ~CFxNodeMaster() override;

  // Typed form of Clone.
  CFxNodeMaster* CloneMaster(IDrwRenderScene* scene) const;
  CDrwNode* Clone(IDrwRenderScene* scene) const override;
  void UpdateBoundingBox() override;
  // False once an expired instance has deleted itself.
  bool Update(CDspView* view) override;

  void SetParameter(const SFxStaticParameter& parameter) override;
  void ApplyFloat(uint32_t id, float value) override;
  void ApplyVector(uint32_t id, const CGeoVector3& value) override;
  void DescribeParameters(SFxNodeDescription& description) override;
  void GetParameter(SFxStaticParameter& parameter) override;
  void SetSlotMapper(CFxNodeMasterHelper* mapper) override;
  void SetOwnsSlotMapper(int32_t owns) override;
  // Passes the pointer on to every child that is an effect node.
  void SetContext(SFxContext* context) override;

  // Reads a definition file into this instance; throws CFsException when the
  // file cannot be opened.
  void Load(const std::string& file);
  // Only a name ending exactly in ".xml" is taken; its variants are appended.
  void SetSoundSet(const std::string& file);
  // The time becomes now; a time window keeps its length and starts now.
  void RestartTiming();
  // The effect's own skeleton (from the pool) posed by a clip at phase 0;
  // nothing happens when both file names (without folders) are those in
  // use. A file that cannot be opened throws CFsException and leaves none.
  void SetSkeleton(const std::string& skeletonFile, const std::string& animationFile);
  void ReleaseSkeleton();
  CSkSkeletonPose* GetSkeletonPose() const { return m_pose.get(); }
  const std::string& GetSkeletonFile() const { return m_skeletonFile; }
  const std::string& GetAnimationFile() const { return m_animationFile; }

  SFxContext& GetOwnContext() { return m_context; }
  const SFxContext& GetOwnContext() const { return m_context; }
  const std::string& GetSoundFile() const { return m_soundFile; }
  const CFxVariantManager& GetVariants() const { return m_variants; }
  float GetSoundDistanceMin() const { return m_soundDistanceMin; }
  float GetSoundDistanceMax() const { return m_soundDistanceMax; }
  float GetSoundVolume() const { return m_soundVolume; }
  int32_t GetSoundLoop() const { return m_soundLoop; }
  int32_t IsEmbedded() const { return m_embedded; }
  void SetEmbedded(int32_t embedded) { m_embedded = embedded; }
  int32_t OwnsSlotMapper() const { return m_ownsMapper; }

  // Carried for editing tools only.
  std::string m_setupFile;
  int32_t m_setupSourceId = -1;
  int32_t m_setupTargetId = -1;

 protected:
  SFxContext m_context;
  std::string m_soundFile;
  CFxVariantManager m_variants;
  float m_soundDistanceMin = 2.0f;
  float m_soundDistanceMax = 80.0f;
  float m_soundVolume = 1.0f;
  int32_t m_soundLoop = 1;  // 0 loop, 1 no loop, 2 and 3 repeat once or twice
  CGeoBox m_localBox{-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  int32_t m_embedded = 0;
  CFxNodeMasterHelper* m_mapper = nullptr;
  int32_t m_ownsMapper = 1;
  // The own skeleton: the pool's resource (one reference), the clip, the
  // one-element tree playing it and the pose, which exist together.
  CDrwResource* m_skeletonResource = nullptr;
  std::unique_ptr<CSkAnimation> m_animation;
  std::unique_ptr<SSkAnimNode> m_leaf;
  std::unique_ptr<CSkSkeletonPose> m_pose;
  std::string m_skeletonFile;
  std::string m_animationFile;

 private:
  // The tree and the pose over the resource's skeleton, evaluated once.
  void BuildPose();
  void Load(const std::string& file, SFxLoadState& state);
  // A list of sibling elements from `first` on, belonging to `parent`, whose
  // element nodes this instance owns.
  void ParseChildren(const TiXmlElement* first, CFxNode& parent, const std::string& folder, SFxLoadState& state);
  // The node of one Element, hung from this instance through its link; null
  // when its type builds nothing here.
  CFxNode* BuildElement(const TiXmlElement& element, const std::string& folder, SFxLoadState& state);
  // A mesh, animated mesh or light element's node; null (logged) when its
  // files cannot be read.
  CFxNode* BuildDrawElement(const std::string& type, const TiXmlElement& element, const std::string& folder,
                            CDrwNodeLink* link);

  // The local transform being rebuilt by the transform tracks of an update.
  CGeoTransform m_pendingLocal;
};

// After a billboard's list is read: blend codes of old files (below 768)
// move up into the display's codes, and "add" and "subtract" of
// premultiplied textures become their plain codes with the paired Texture
// Display key set to premultiply.
void FxConvertBillboardBlendCodes(CFxNode& billboard);

// Now, for effects: the frame timer's accumulated time.
float FxNow();
