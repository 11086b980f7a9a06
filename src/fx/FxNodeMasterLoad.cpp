// Reading an effect definition file into the node tree of an instance.
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "base/BaseConstants.h"
#include "base/DbgLogger.h"
#include "base/FsException.h"
#include "base/FsFileSystem.h"
#include "base/StringConversion.h"
#include "base/XmlFile.h"
#include "dsp/DspTexture.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeletonPose.h"
#include "fx/FxNodeBillboard.h"
#include "fx/FxNodeDecal.h"
#include "fx/FxNodeEmitter.h"
#include "fx/FxNodeWaterDecal.h"
#include "fx/FxNodeLight.h"
#include "fx/FxNodeLink.h"
#include "fx/FxNodeMesh.h"
#include "fx/FxNodeMaster.h"
#include "fx/FxTrack.h"
#include "fx/PtlParticleSystem.h"

// What one outermost load carries down through its nested files.
struct SFxLoadState {
  // The files being read, outermost first, case-folded.
  std::vector<std::string> chain;
  // For each file of the chain: its name as given, and whether it has said
  // that a particle blend mode of it lies outside the table (once per file).
  std::vector<std::string> names;
  // The three vectors are pushed and popped together in Load, so their last entries describe the
  // same file.
  std::vector<bool> blendSaid;
};

namespace {

// TinyXML answers a missing attribute with null, which must not reach std::string; the fallback
// replaces it. An attribute that is present but empty stays empty.
std::string Attribute(const TiXmlElement& e, const char* name, const char* fallback = "") {
  const char* value = e.Attribute(name);
  return value ? value : fallback;
}

int32_t IntAttribute(const TiXmlElement& e, const char* name, int32_t fallback) {
  int value = fallback;
  // A missing attribute and text that is no number both give the fallback, so callers cannot tell
  // the two apart.
  return e.QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : fallback;
}

float FloatAttribute(const TiXmlElement& e, const char* name, float fallback) {
  float value = fallback;
  return e.QueryFloatAttribute(name, &value) == TIXML_SUCCESS ? value : fallback;
}

// The time bases and wrap modes are numbered as their words stand in the
// process-wide vocabularies.
int32_t TimeBaseOf(const std::string& word) {
  const int32_t index = VocabularyIndex(kEffectTrackInputs, std::string_view(word));
  // An unknown word is not an error: it counts as absolute time, just as an unknown wrap mode
  // below counts as looping.
  return index < 0 ? TimeAbsolute : index;
}

int32_t ModeOf(const std::string& word) {
  const int32_t index = VocabularyIndex(kEffectTrackWrapModes, std::string_view(word));
  return index < 0 ? Loop : index;
}

// A name that exists as it stands is kept; any other gets the folder.
std::string Resolve(const std::string& name, const std::string& folder) {
  return CFsFileSystem::Instance()->FileExists(name) ? name : folder + name;
}

// Fills a float or vector track from its Entry children; the reader passed in decides which
// attributes make up a value. An entry without an index is set at time 0.
template <class TTrack, class TValue>
void ReadEntries(const TiXmlElement& track, TTrack& out, TValue (*read)(const TiXmlElement&)) {
  for (const TiXmlElement* e = track.FirstChildElement("Entry"); e; e = e->NextSiblingElement("Entry")) {
    out.SetKey(FloatAttribute(*e, "index", 0.0f), read(*e));
  }
}

float ReadFloatValue(const TiXmlElement& e) { return FloatAttribute(e, "value", 0.0f); }
CGeoVector3 ReadVectorValue(const TiXmlElement& e) {
  return {FloatAttribute(e, "value1", 0.0f), FloatAttribute(e, "value2", 0.0f), FloatAttribute(e, "value3", 0.0f)};
}

// A particle blend mode outside 1-7 draws as 5 (the nodes see to that); the
// file being read says so once, however many nodes and keys carry one.
void CheckParticleBlendMode(float value, SFxLoadState& state) {
  int32_t mode = FxTruncate<int32_t>(value);
  // SanitiseBlendMode works on the local copy and only its answer is used here, so the value keeps
  // its place in the track. The empty test comes before back(), which needs at least one open
  // file.
  if (!CPtlParticleSystem::SanitiseBlendMode(mode) || state.blendSaid.empty() || state.blendSaid.back()) return;
  state.blendSaid.back() = true;
  CDbgLogger::Instance()->LogFormatted(kLogWarn, "FX", "Particle BlendMode %g in %s is not 1-7; drawn as 5.",
                                       static_cast<double>(value), state.names.back().c_str());
}

constexpr const char* kParticleBlendMode = "Particle BlendMode";

// The most particles, either sign, an effect file may ask a node for: the
// shared mesh draws 1024 at most, and twice the count is the node's
// primitive count, an i32.
constexpr int32_t kFxMaxParticleCount = 1 << 20;
constexpr int32_t kFxParticlesId = 36;

// What an effect file may give a parameter: finite numbers, and a particle
// count within kFxMaxParticleCount. Anything else is refused by name: the
// track or value that carries it is left out, with an error line.
bool ValueAccepted(int32_t id, const float* values, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
    // The limit itself passes: 1048576 and -1048576 are accepted, 1048577 is refused. The finite
    // test runs first, so NaN, which compares false with everything, does not slip through this
    // comparison.
    if (id == kFxParticlesId && std::fabs(values[i]) > static_cast<float>(kFxMaxParticleCount)) return false;
  }
  return true;
}

// Names the innermost open file as it was given, not in its upper-case form.
void SayRefused(const SFxLoadState& state, const std::string& parameter, const char* what) {
  CDbgLogger::Instance()->LogFormatted(kLogError, "FX", "%s: %s of \"%s\" is not a finite number in range; skipped.",
                                       state.names.empty() ? "" : state.names.back().c_str(), what, parameter.c_str());
}

}  // namespace

void FxConvertBillboardBlendCodes(CFxNode& billboard) {
  const std::vector<CFxTrack*> blend = billboard.GetTracks(8, true);
  // Blend and display tracks are paired by position: the second blend track works with the second
  // display track. A missing or vector partner just means no premultiply key is written.
  const std::vector<CFxTrack*> display = billboard.GetTracks(55, true);
  for (size_t i = 0; i < blend.size(); ++i) {
    // The cast below is unchecked, so vector tracks have to be left out first.
    if (blend[i]->IsVector()) continue;
    auto* codes = static_cast<CFxTrackFloat*>(blend[i]);
    auto* partner = i < display.size() && !display[i]->IsVector() ? static_cast<CFxTrackFloat*>(display[i]) : nullptr;
    // Copied first: SetValueAt rewrites the table being walked.
    const auto keys = codes->GetKeys();
    for (auto [t, v] : keys) {
      // Old codes move up by 769, so 2 becomes 771. An old 3 becomes 772, which is stored as 771
      // with a partner key of 1 at the same time; an old 6 becomes 775 and then 774 in the same
      // way. Codes from 768 up skip the shift but still go through the second step.
      if (v < 768.0f) v += 769.0f;
      if (v == 772.0f || v == 775.0f) {
        v = v == 772.0f ? 771.0f : 774.0f;
        if (partner) partner->SetValueAt(t, 1.0f);
      }
      codes->SetValueAt(t, v);
    }
  }
}

CFxNodeMaster::CFxNodeMaster(const std::string& file, CTrnHeightField* heightField, CDrwNode* source,
                             CDrwNode* destination, CSkSkeletonPose* sourceSkeleton,
                             CSkSkeletonPose* destinationSkeleton, CFxNodeMasterHelper* mapper)
    : CFxNode(nullptr), CDrwNode(nullptr, nullptr), m_mapper(mapper) {
  // The context is filled before the file is read, because links resolve their bones against these
  // skeletons as soon as they are built.
  m_context.sourceNode = source;
  m_context.destinationNode = destination;
  m_context.sourceSkeleton = sourceSkeleton;
  m_context.destinationSkeleton = destinationSkeleton;
  m_context.heightField = heightField;
  SetResourceName(file);
  const std::string folder = PathGetDirectory(file);
  if (!folder.empty()) {
    // Registers the effect's folder for textures before the elements that name them are created. A
    // bare file name has no folder to add, and without a texture manager the step is skipped.
    if (CDspBaseTextures* textures = CDspBaseTextures::Get()) textures->SetSearchPath(folder, 1);
  }
  // Must come before Load: the base was built with a null context, and the loading code hands
  // CFxNode::GetFxContext() to new nodes.
  CFxNodeMaster::SetContext(&m_context);
  try {
    // A nested file that cannot be opened throws through here too, so reading of the outer file
    // stops at that element and the constructor still completes.
    Load(file);
  } catch (const CFsException& e) {
    CDbgLogger::Instance()->LogFormatted(kLogError, "FX", "%s. %s", e.what(), file.c_str());
  }
}

void CFxNodeMaster::Load(const std::string& file) {
  // The state starts empty here and is passed by reference into nested files, so cycle and depth
  // tests see the whole chain.
  SFxLoadState state;
  Load(file, state);
}

void CFxNodeMaster::Load(const std::string& file, SFxLoadState& state) {
  CXmlFile xml(file);
  const TiXmlElement* root = xml.GetDocument().RootElement();
  // A document without a root element leaves the instance as it was.
  if (!root) return;
  const std::string folder = PathGetDirectory(file);
  // A skeleton or clip that cannot be opened ends the load before any
  // element is read.
  const std::string skeleton = Attribute(*root, "skeleton");
  const std::string animation = Attribute(*root, "anim");
  // Both names are needed; one alone is ignored. It has to happen before ParseChildren, since
  // BuildElement chooses the kind of link by whether an own skeleton exists.
  if (!skeleton.empty() && !animation.empty()) SetSkeleton(folder + skeleton, folder + animation);
  // Upper case makes the later cycle test ignore differences in letter case.
  state.chain.push_back(StringToUpper(file));
  state.names.push_back(file);
  state.blendSaid.push_back(false);
  const float length = FloatAttribute(*root, "length", -1.0f);
  // A missing, zero or negative length sets no window and the effect does not expire by it. A
  // length of 3 read at time 20 gives a window from 20 to 23. A nested effect sets its own
  // m_context here, and its Update tests that one, although its nodes share the owner's context.
  if (length > 0.0f) {
    const float now = FxNow();
    m_context.startTime = now;
    m_context.endTime = now + length;
    m_context.time = now;
  }
  m_setupFile = Attribute(*root, "setupfilename");
  m_setupSourceId = IntAttribute(*root, "setupsourceid", -1);
  m_setupTargetId = IntAttribute(*root, "setuptargetid", -1);
  SetName(Attribute(*root, "name"));
  ParseChildren(root->FirstChildElement(), *this, folder, state);
  // An exception skips these pops, but the state then ends with the outermost Load as well.
  state.chain.pop_back();
  state.names.pop_back();
  state.blendSaid.pop_back();
}

void CFxNodeMaster::ParseChildren(const TiXmlElement* first, CFxNode& parent, const std::string& folder,
                                  SFxLoadState& state) {
  // One description serves the whole list: the Static and Track words of the file are matched
  // against its rows by name, and words without a row are ignored.
  SFxNodeDescription description;
  parent.DescribeParameters(description);
  // Starts the node without tracks, so a second list read for the same node replaces the tracks of
  // the first.
  parent.DeleteTracks();
  auto* parentScene = dynamic_cast<CDrwNode*>(&parent);
  for (const TiXmlElement* e = first; e; e = e->NextSiblingElement()) {
    const std::string& name = e->ValueStr();
    if (name == "Test") {
      // A Test entry makes the node being described the source or destination in this instance's
      // context; links pick it up when they next compute.
      if (IntAttribute(*e, "source", 0) != 0) m_context.sourceNode = parentScene;
      if (IntAttribute(*e, "destination", 0) != 0) m_context.destinationNode = parentScene;
    } else if (name == "Element") {
      // The new node hangs from this instance, not from parent, so an Element written inside a
      // Billboard becomes its sibling in the tree.
      BuildElement(*e, folder, state);
    } else if (name == "Static") {
      const std::string type = Attribute(*e, "type");
      for (SFxStaticParameter& row : description.staticParameters) {
        if (row.name != type) continue;
        // The row persists through the list: components left out keep the
        // values of an earlier Static of the same name.
        float value[3] = {row.value[0], row.value[1], row.value[2]};
        if (row.valueType == FloatValue) {
          value[0] = FloatAttribute(*e, "value", value[0]);
        } else if (row.valueType == VectorValue) {
          value[0] = FloatAttribute(*e, "value1", value[0]);
          value[1] = FloatAttribute(*e, "value2", value[1]);
          value[2] = FloatAttribute(*e, "value3", value[2]);
        } else if (const char* text = e->Attribute("value")) {
          row.stringValue = text;
        }
        // Static rows are not track parameters, so -1 keeps the particle limit from being applied
        // by a chance match of ids. For a text row only its unchanged first number is tested.
        if (!ValueAccepted(-1, value, row.valueType == VectorValue ? 3 : 1)) {
          SayRefused(state, row.name, "a Static value");
          // The row's numbers have not been touched yet, so a refused value also leaves nothing
          // behind for a later Static of the same name.
          break;
        }
        std::copy(value, value + 3, row.value);
        // Runs before SetParameter, so the warning is judged on the number the file gave.
        if (row.valueType == FloatValue && row.name == kParticleBlendMode) CheckParticleBlendMode(row.value[0], state);
        parent.SetParameter(row);
        break;
      }
    } else if (name == "Track") {
      const std::string type = Attribute(*e, "type");
      for (const SFxParameter& row : description.parameters) {
        if (row.name != type) continue;
        CFxTrack* track = nullptr;
        bool accepted = true;
        if (row.valueType == VectorValue) {
          // The track belongs to this branch until AddTrack receives it, which is why a refused
          // one is deleted below.
          auto* v = new CFxTrackVector3(row.id);
          ReadEntries(*e, *v, &ReadVectorValue);
          for (const auto& [t, key] : v->GetKeys()) {
            const float xyz[3] = {key.x, key.y, key.z};
            // A single bad component in a single key refuses the whole track; dropping only that
            // key would change the curve between its neighbours.
            accepted = accepted && ValueAccepted(row.id, xyz, 3);
          }
          track = v;
        } else {
          auto* f = new CFxTrackFloat(row.id);
          ReadEntries(*e, *f, &ReadFloatValue);
          for (const auto& [t, key] : f->GetKeys()) accepted = accepted && ValueAccepted(row.id, &key, 1);
          // Only accepted tracks are checked, so the file's one blend warning is not spent on a
          // track that is thrown away.
          if (accepted && row.name == kParticleBlendMode) {
            for (const auto& [t, v] : f->GetKeys()) CheckParticleBlendMode(v, state);
          }
          track = f;
        }
        if (!accepted) {
          SayRefused(state, row.name, "a Track key");
          delete track;
          break;
        }
        // Without these attributes a track runs on absolute time, loops and has length 1.
        track->SetTimeBase(TimeBaseOf(Attribute(*e, "dim", "TimeAbsolute")));
        track->SetMode(ModeOf(Attribute(*e, "mode", "Loop")));
        track->SetLength(FloatAttribute(*e, "length", 1.0f));
        parent.AddTrack(track);
        break;
      }
    }
  }
}

// Builds the elements that draw from a resource, plus the light as the remaining case. Nodes get
// the shared effect context, while GetContext() supplies the scene they draw in.
CFxNode* CFxNodeMaster::BuildDrawElement(const std::string& type, const TiXmlElement& element,
                                         const std::string& folder, CDrwNodeLink* link) {
  std::string word = Attribute(element, "resource");
  // Files of the editor name the built-in particle texture this way.
  if (type == "Emitter" && word == "EmitterEmpty.fxe") word = "std_particles.dds";
  // Runs after the name replacement above, so the particle texture is also looked for under its
  // own name first and in the effect's folder second.
  const std::string resource = Resolve(word, folder);
  if (type == "Emitter" || type == "Satellite") {
    // BuildElement has already refused counts out of range, so what arrives here fits; 2000 stands
    // in for a missing or unreadable count.
    const int32_t particles = IntAttribute(element, "particles", 2000);
    if (type == "Emitter") return new CFxNodeEmitter(CFxNode::GetFxContext(), particles, resource, GetContext(), link);
    return new CFxNodeSatellite(CFxNode::GetFxContext(), particles, resource, GetContext(), link);
  }
  if (type == "Decal") return new CFxNodeDecal(CFxNode::GetFxContext(), resource, GetContext(), link);
  if (type == "WaterDecal") return new CFxNodeWaterDecal(CFxNode::GetFxContext(), resource, GetContext(), link);
  try {
    if (type == "Mesh") return new CFxNodeMesh(CFxNode::GetFxContext(), resource, GetContext(), link);
    if (type == "AnimatedMesh") {
      const std::string anim = Attribute(element, "anim");
      // An empty name must stay empty to mean no separate clip; Resolve could turn it into the
      // bare folder path.
      return new CFxNodeAnimatedMesh(CFxNode::GetFxContext(), resource, anim.empty() ? anim : Resolve(anim, folder),
                                     GetContext(), link);
    }
  } catch (const std::exception& e) {
    // The node's link went with the half-built node.
    CDbgLogger::Instance()->LogFormatted(kLogError, "FX", "%s. %s", e.what(), resource.c_str());
    // BuildElement takes null as leaving out this element, and the rest of the list is still read.
    return nullptr;
  }
  // No test for the word Light is made: whatever was not matched above ends here, which relies on
  // BuildElement having refused words outside kEffectNodeKinds. The light starts pure red until a
  // colour track changes it.
  SDspPointLight light;
  light.color[0] = 1.0f;
  light.color[1] = 0.0f;
  light.color[2] = 0.0f;
  // Without a range the light starts at 0 and depends on a range track to reach anything.
  light.range = FloatAttribute(element, "range", 0.0f);
  light.intensity = FloatAttribute(element, "radiance", 1.0f);
  return new CFxNodeLight(CFxNode::GetFxContext(), light, GetContext(), link);
}

// Refusals come first and the link is created only after them, so the early returns have no link
// to dispose of. After that the node is built, its list is read and its name is set.
CFxNode* CFxNodeMaster::BuildElement(const TiXmlElement& element, const std::string& folder, SFxLoadState& state) {
  // The Link must be the very first child node, comments and text included.
  const TiXmlNode* firstNode = element.FirstChild();
  const TiXmlElement* linkElement = firstNode ? firstNode->ToElement() : nullptr;
  if (!linkElement || linkElement->ValueStr() != "Link") return nullptr;
  const std::string type = Attribute(element, "type");
  const std::string file = state.chain.empty() ? GetResourceName() : state.chain.back();

  // Unknown types are passed over without a log line, unlike the refusals below.
  if (VocabularyIndex(kEffectNodeKinds, std::string_view(type)) < 0) return nullptr;

  // Widened to 64 bits before taking the absolute value: -2147483648 has no positive counterpart
  // in 32 bits, but here it becomes 2147483648 and is refused.
  if ((type == "Emitter" || type == "Satellite") &&
      std::abs(static_cast<int64_t>(IntAttribute(element, "particles", 0))) > kFxMaxParticleCount) {
    CDbgLogger::Instance()->LogFormatted(kLogError, "FX", "%s: \"particles\" of the %s element is out of range; skipped.",
                                         state.names.empty() ? file.c_str() : state.names.back().c_str(), type.c_str());
    return nullptr;
  }

  const std::string nested = type == "Effect" ? Resolve(Attribute(element, "file"), folder) : std::string();
  const bool embedded = IntAttribute(element, "embedded", 0) != 0;
  // An embedded effect is written out in the current document and opens no file, so it needs
  // neither test and adds nothing to the chain.
  if (type == "Effect" && !embedded) {
    const std::string key = StringToUpper(nested);
    bool cycle = false;
    for (const std::string& open : state.chain) cycle = cycle || open == key;
    // The chain already includes the file being read. With 16 files open, a seventeenth is
    // refused; a file naming itself is caught at once, because its key is the last entry.
    if (cycle || state.chain.size() >= kMaxNestingDepth) {
      CDbgLogger::Instance()->LogFormatted(kLogError, "FX", "%s nests %s %s; skipped.", file.c_str(), nested.c_str(),
                                           cycle ? "inside itself" : "too deeply");
      return nullptr;
    }
  }

  // The link, with its slot names mapped for the visual showing the effect.
  const std::string slot = Attribute(*linkElement, "slot");
  const std::string destinationSlot = Attribute(*linkElement, "destinationslot");
  // Without a mapper the names are used as written.
  const std::string mappedSlot = m_mapper ? m_mapper->MapSlotName(slot, CFxNodeMasterHelper::kSource) : slot;
  const std::string mappedDestination =
      m_mapper ? m_mapper->MapSlotName(destinationSlot, CFxNodeMasterHelper::kDestination) : destinationSlot;
  const std::string parentWord = Attribute(*linkElement, "parent", "Effect");
  int32_t flags = 0;
  const std::pair<const char*, int32_t> kFlagWords[] = {
      {"world", kFxLinkWorld}, {"floor", kFxLinkFloor}, {"span", kFxLinkSpan}, {"aim", kFxLinkAim}, {"node", kFxLinkNode}};
  for (const auto& [word, flag] : kFlagWords) {
    // The words are independent, so a link may carry several flags, such as floor with aim;
    // ComputeWorldTransform decides which of them take effect together.
    if (IntAttribute(*linkElement, word, 0) != 0) flags |= flag;
  }
  if (parentWord == "Source") flags |= kFxLinkSource;
  if (parentWord == "Destination") flags |= kFxLinkDestination;
  CFxNodeLink* link = nullptr;
  // With an own skeleton the slot names one of the effect's own bones, so it goes in unmapped as
  // the own slot and the source slot stays empty. A link that asks for the source always takes the
  // other branch.
  if (!(flags & kFxLinkSource) && m_context.ownSkeleton) {
    link = new CFxNodeLink(this, "", flags, mappedDestination, slot, "", destinationSlot);
  } else {
    // The unmapped names travel along as raw names, so that copying the prototype can map them
    // again for another visual.
    link = new CFxNodeLink(this, mappedSlot, flags, mappedDestination, "", slot, destinationSlot);
  }

  if (type == "Billboard") {
    auto* billboard =
        new CFxNodeBillboard(CFxNode::GetFxContext(), Resolve(Attribute(element, "resource"), folder), GetContext(), link);
    // Reading starts after the Link, which is already used up.
    ParseChildren(linkElement->NextSiblingElement(), *billboard, folder, state);
    // Has to follow ParseChildren, because it rewrites keys of tracks that do not exist before the
    // list is read.
    FxConvertBillboardBlendCodes(*billboard);
    billboard->SetName(Attribute(element, "name"));
    return billboard;
  }

  if (type != "Effect") {
    CFxNode* node = BuildDrawElement(type, element, folder, link);
    // Returning here leaves the failed element's tracks and nested elements unread.
    if (!node) return nullptr;
    ParseChildren(linkElement->NextSiblingElement(), *node, folder, state);
    node->SetName(Attribute(element, "name"));
    return node;
  }

  auto* effect = new CFxNodeMaster(CFxNode::GetFxContext(), GetContext(), link, m_mapper);
  // The new effect would otherwise own the mapper by default and delete it, while this instance
  // still uses it.
  effect->SetOwnsSlotMapper(0);
  effect->SetResourceName(nested);
  if (embedded) {
    effect->SetEmbedded(1);
    // Called on the nested effect, so embedded elements hang from it and links are chosen by its
    // own skeleton.
    effect->ParseChildren(linkElement->NextSiblingElement(), *effect, folder, state);
  } else {
    effect->Load(nested, state);
    // Called on this instance with the nested effect as parent: Static and Track entries of the
    // outer file go to the nested effect, while further elements hang from this one. Load has
    // popped the nested file by now, so messages name the outer file again.
    ParseChildren(linkElement->NextSiblingElement(), *effect, folder, state);
  }
  // Comes after Load, which set the name from the nested file's root; the outer element's name
  // replaces it, even when it is empty.
  effect->SetName(Attribute(element, "name"));
  return effect;
}
