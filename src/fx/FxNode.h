#pragma once
// The base of every node of an effect instance: it owns the node's tracks,
// turns their values into parameter values (at every update, or once when a
// constant track is added) and hands them to the node by parameter id. It is
// not a scene node; every concrete kind derives from it first and from a
// draw-node class second.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fx/FxXmlStrings.h"

class CDrwNode;
class CFxTrack;
class CFxNodeMasterHelper;
class CGeoTransform;
class CGeoVector3;
struct SFxContext;

struct SFxNodeDescription {
  // "Effect", "Billboard", "Decal", "Mesh", "Anim Mesh", "Light" ...
  std::string typeName;
  std::string resourceName;
  std::vector<SFxParameter> parameters;
  std::vector<SFxStaticParameter> staticParameters;
};

class CFxNode {
 public:
  using TrackList = std::vector<std::unique_ptr<CFxTrack>>;

  explicit CFxNode(SFxContext* context = nullptr);
  // Tracks are duplicated by kind; the context pointer is shared.
  CFxNode(const CFxNode& other);
  CFxNode& operator=(const CFxNode& other);
  virtual ~CFxNode();

  virtual void SetParameter(const SFxStaticParameter& parameter);
  // Ids a kind does not handle are ignored.
  virtual void ApplyFloat(uint32_t id, float value);
  virtual void ApplyVector(uint32_t id, const CGeoVector3& value);
  virtual void DescribeParameters(SFxNodeDescription& description);
  virtual void GetParameter(SFxStaticParameter& parameter);
  virtual void SetSlotMapper(CFxNodeMasterHelper* mapper);
  virtual void SetOwnsSlotMapper(int32_t owns);
  virtual void SetContext(SFxContext* context);

  void DeleteTracks();
  // Takes ownership and files the track in the animated or constant list.
  void AddTrack(CFxTrack* track);
  // A track in neither list is ignored.
  void RemoveTrack(CFxTrack* track);
  // Moves a track whose key count changed to the animated list when it now
  // needs it; a track never moves back.
  void RefileTrack(CFxTrack* track);
  // The tracks of one parameter; with create, a one-key track of the table
  // default is added when there is none.
  std::vector<CFxTrack*> GetTracks(uint32_t id, bool create);
  void ApplyConstantTracks(uint32_t id);
  void UpdateTracks(SFxContext* context);
  void ApplyDescription(const SFxNodeDescription& description);
  void ReadStaticParameters(SFxNodeDescription& description);
  static void DescribeParameter(std::vector<SFxParameter>& parameters, uint32_t id);
  static void DescribeStaticParameter(std::vector<SFxStaticParameter>& parameters, uint32_t position);

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetResourceName() const { return m_resourceName; }
  void SetResourceName(const std::string& name) { m_resourceName = name; }
  const TrackList& GetAnimatedTracks() const { return m_animatedTracks; }
  const TrackList& GetConstantTracks() const { return m_constantTracks; }
  SFxContext* GetFxContext() const { return m_fxContext; }

 protected:
  SFxContext* m_fxContext;

 private:
  void CopyFrom(const CFxNode& other);
  void AppendAnimated(std::unique_ptr<CFxTrack> track);
  // Evaluates the tracks (all of one id) and applies their product once.
  void ApplyProduct(CFxTrack* const* tracks, size_t count, const SFxContext& context);

  TrackList m_animatedTracks;  // sorted by parameter id
  TrackList m_constantTracks;  // fewer than two keys: evaluated when added
  std::string m_resourceName;
  std::string m_name;
};

// The transform parameters of every node kind on the local transform an
// update rebuilds from the identity: 0 Translate (times `linkScale`) along
// the node's own axes, 1 Rotate about its Y, then Z, then X axis, 2 Scale of
// its three axes. False for any other id.
bool FxApplyTransform(CGeoTransform& local, uint32_t id, const CGeoVector3& value, float linkScale = 1.0f);
// The core of every kind's update: the pending local transform starts at
// the identity, the animated tracks rebuild it (composing in id order) and
// the scene node takes it.
void FxUpdateLocal(CFxNode& fx, CDrwNode& node, CGeoTransform& pending);
// The scale of the node's effect link (an aiming link's distance), else 1.
float FxLinkScale(const CDrwNode& node);
