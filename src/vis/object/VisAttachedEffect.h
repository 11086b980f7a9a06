#pragma once
// Effects that building, object and projectile visuals hang below one of
// their nodes: a playable copy of the file's prototype at an offset from the
// node, on the running game's terrain, optionally driven by a model (source
// and destination node and skeleton). The node owns the instance as a child.
// A timed one also joins the visual manager's sweep, which ends it after its
// window, so a visual that keeps one holds a `CVisFxHandle`.

#include <string>

#include "base/GeoVector3.h"
#include "vis/base/VisFxNode.h"

class CDrwNode;
class CFxNodeMaster;
class CSkSkeletonPose;
class CVisFxNodeBase;

// A kept attached effect: null once the effect is gone.
using CVisFxHandle = TVisFxHandle<CVisFxNodeBase>;

CVisFxNodeBase* VisAttachEffect(const std::string& file, CDrwNode& parent, const CGeoVector3& offset = {},
                                CDrwNode* model = nullptr, CSkSkeletonPose* pose = nullptr);
// Without a time limit: start, end and current time 0.
void VisMakeEffectEndless(CFxNodeMaster& effect);
// Detaches and deletes an effect (null: nothing).
void VisDeleteEffect(CFxNodeMaster* effect);

