/*
 * Loads a model's animation set from XML into sorted maps and answers lookups by key, link or
 * name. The reader fills the attachment links, then the variant lists, facial clip names and
 * emotes, asking the clip manager for variant clips as it goes. A clip request relaxes its key
 * until a list is found, draws a number, walks the weights with it and loads the chosen clip if it
 * is still null. Getters that return text by reference share one empty string for misses, while
 * pointer getters return null.
 */
#include "vis/base/VisAnimationSet.h"

#include <tinyxml.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "base/FastRandom.h"
#include "base/XmlDomDocument.h"
#include "base/XmlFile.h"
#include "vis/base/VisDisplaySettings.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisRoomScene.h"

namespace {

const std::string kEmpty;

// Locator kinds of model parts and their links (every other kind: none).
struct SLocatorLink {
  uint32_t kind;
  uint8_t link;
};
// The second number is an index into kLinkNames, so kind 7 gives link 1, LeftHand. Links 0, 16 to
// 18 and 24 to 28 have no kind here and are reached only by name or link number.
constexpr SLocatorLink kLocatorLinks[] = {
    {7, 1},   {8, 2},   {9, 4},   {10, 3},  {14, 6},  {15, 5},  {27, 7},  {28, 8},  {29, 9},  {30, 10}, {31, 11},
    {32, 12}, {33, 13}, {34, 14}, {35, 15}, {36, 19}, {37, 20}, {38, 21}, {39, 22}, {40, 23}, {55, 29},
};

// The attribute as an integer: its leading decimal number, clamped to the
// 32-bit range; absent or not numeric keeps the default.
int32_t IntAttribute(const TiXmlElement* e, const char* name, int32_t fallback) {
  const char* text = e->Attribute(name);
  if (!text) return fallback;
  char* end = nullptr;
  // strtoll sets errno only on failure, so an ERANGE left by an earlier call would turn a small
  // valid number into a clamped one.
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text) return fallback;
  if (v > INT32_MAX || (errno == ERANGE && v > 0)) return INT32_MAX;
  if (v < INT32_MIN || (errno == ERANGE && v < 0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The attribute as a finite float; anything else keeps the default.
float FloatAttribute(const TiXmlElement* e, const char* name, float fallback) {
  const char* text = e->Attribute(name);
  if (!text) return fallback;
  char* end = nullptr;
  const float v = std::strtof(text, &end);
  // strtof also accepts "inf" and "nan" and returns infinity on overflow; the finite test keeps
  // these out of weights, offsets and distances.
  if (end == text || !std::isfinite(v)) return fallback;
  return v;
}

std::string Text(const TiXmlElement* e) {
  // GetText gives null for an element without text, which a std::string must not be built from.
  const char* text = e->GetText();
  return text ? text : "";
}

// A weight truncated to an integer and kept in 8 bits (300 becomes 44);
// values past the 32-bit range keep their low byte of the clamped value.
uint8_t WeightOf(float weight) {
  const double t = std::trunc(static_cast<double>(weight));
  // Converting a double outside the int32 range is undefined, so the clamp comes first; the
  // unsigned steps after it simply keep the low byte. A weight of 99.9 becomes 99 and -1 becomes
  // 255.
  const double clamped = t > 2147483647.0 ? 2147483647.0 : (t < -2147483648.0 ? -2147483648.0 : t);
  return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(clamped)));
}

const CSkAnimation* CachedClip(CVisManager* clips, const std::string& name) {
  return clips ? clips->GetAnimation(name) : nullptr;
}

}  // namespace

// The position is the link number: m_links is keyed by it and kLocatorLinks refers to it, so
// reordering names breaks both. Link 0 is the one the overlay getters read.
const char* const CVisAnimationSet::kLinkNames[kLinkCount] = {
    "HealthBar",     "LeftHand",      "RightHand",     "Shield",          "Head",           "LeftShoulder",
    "RightShoulder", "Pelvis",        "UpperArmLeft",  "UpperArmRight",   "LowerArmLeft",   "LowerArmRight",
    "HipLeft",       "HipRight",      "KneeLeft",      "KneeRight",       "SpellHit",       "SpellHitAll",
    "SpellCast",     "Chest",         "A_Head",        "Special_1",       "Special_2",      "Special_3",
    "SpellCastHand_R", "SpellCastHand_L", "SpellCastEye_R", "SpellCastEye_L", "SpellHitFeet", "AttachedBody",
};

uint32_t VisAnimationDraw(const SVisRoomContext& context) {
  if (context.services && context.services->GetHooks().animationDraw) return context.services->GetHooks().animationDraw();
  // Visual draws never touch the game's generator.
  CFastRandom* random = VisRandomOf(context);
  return random ? random->NextRaw() >> 17 : 0u;
}

CVisAnimationSet::CVisAnimationSet(const std::string& fileName, CVisManager* clips) : m_clips(clips) {
  CXmlFile file(fileName);
  const TiXmlElement* root = file.IsLoaded() ? file.GetDocument().RootElement() : nullptr;
  if (!root) throw std::runtime_error("CVisAnimationSet: cannot read the animation set \"" + fileName + "\"");
  Read(root);
}

bool CVisAnimationSet::ReadText(const std::string& text) {
  TiXmlDocument document;
  if (!CXmlDomDocument::ParseText(document, text) || !document.RootElement()) return false;
  Read(document.RootElement());
  return true;
}

void CVisAnimationSet::Read(const TiXmlElement* root) {
  if (!root) return;
  if (const TiXmlElement* attachment = root->FirstChildElement("attachment")) {
    for (const TiXmlElement* child = attachment->FirstChildElement(); child; child = child->NextSiblingElement()) {
      const char* name = child->Attribute("name");
      const int32_t link = name ? LinkOfName(name) : -1;
      // The first entry of a link stays.
      if (link < 0 || m_links.count(static_cast<uint8_t>(link))) continue;
      // An entry without a "link" child is still stored, with an empty bone, and so blocks later
      // entries of the same name.
      SVisAnimationLink entry;
      if (const TiXmlElement* l = child->FirstChildElement("link")) {
        const char* bone = l->Attribute("bone");
        entry.bone = bone ? bone : "";
        entry.offset = {FloatAttribute(l, "xOffset", 0.0f), FloatAttribute(l, "yOffset", 0.0f),
                        FloatAttribute(l, "zOffset", 0.0f)};
      }
      m_links.emplace(static_cast<uint8_t>(link), std::move(entry));
    }
  }
  // Groups, facial clips and emotes are the siblings from the first
  // animation group on: what comes before it is not read.
  for (const TiXmlElement* e = root->FirstChildElement("animation"); e; e = e->NextSiblingElement()) {
    const std::string name = e->Value();
    if (name == "animation") {
      const float distance = FloatAttribute(e, "distance", -1.0f);
      SVisAnimationKey key;
      key.job = IntAttribute(e, "job", 0);
      if (e->Attribute("weapon")) {
        // Weapon kinds are stored one higher: "0" becomes 1, and a non-numeric value becomes 6,
        // the same as a group with neither attribute. The unsigned addition lets the largest
        // integer wrap instead of overflowing.
        key.weaponOrSpell = static_cast<int32_t>(static_cast<uint32_t>(IntAttribute(e, "weapon", 5)) + 1u);
      } else if (e->Attribute("spell")) {
        key.weaponOrSpell = IntAttribute(e, "spell", 5);
        // Spell numbers are not shifted, so this flag is what keeps spell 6 apart from weapon key
        // 6.
        key.isSpell = 1;
      } else {
        key.weaponOrSpell = 6;
      }
      key.attitude = static_cast<uint8_t>(IntAttribute(e, "attitude", 0));
      // A repeated key appends to the list already there, so its weights continue after those of
      // the earlier group.
      VisAnimationVariants& list = m_animations[key];
      // A group without variants still gives one (no clip, weight 100).
      const TiXmlElement* v = e->FirstChildElement("variant");
      // The body must run once even when v is null. The resulting clipless entry makes the key
      // exist, which stops the fallback search at this group.
      do {
        SVisAnimationVariantEntry entry;
        if (v) {
          entry.variant.name = Text(v);
          entry.weight = WeightOf(FloatAttribute(v, "weight", 100.0f));
        }
        entry.variant.distance = distance;
        entry.variant.animation = entry.variant.name.empty() ? nullptr : CachedClip(m_clips, entry.variant.name);
        list.push_back(std::move(entry));
        v = v ? v->NextSiblingElement("variant") : nullptr;
      } while (v);
    } else if (name == "mouthAnimation") {
      m_mouth = Text(e);
    } else if (name == "eyebrowAnimation") {
      m_eyebrow = Text(e);
    } else if (name == "eyeblinkAnimation") {
      m_eyeblink = Text(e);
    } else if (name == "emote") {
      const char* emote = e->Attribute("name");
      // The first emote of a name stays, whereas a repeated facial clip element replaces the
      // earlier name.
      m_emotes.emplace(emote ? emote : "", Text(e));
    }
  }
}

int32_t CVisAnimationSet::LinkOfName(const std::string& name) {
  for (uint32_t i = 0; i < kLinkCount; ++i)
    if (name == kLinkNames[i]) return static_cast<int32_t>(i);
  return -1;
}

uint8_t CVisAnimationSet::LinkOfLocatorKind(uint32_t kind) {
  for (const SLocatorLink& l : kLocatorLinks)
    if (l.kind == kind) return l.link;
  return 0;
}

const std::string& CVisAnimationSet::GetLinkBone(uint32_t value, bool mapKind) const {
  const uint32_t link = mapKind ? LinkOfLocatorKind(value) : value;
  // Testing the range before narrowing matters: 257 would otherwise be looked up as link 1.
  if (link == 0 || link >= kLinkCount) return kEmpty;
  auto it = m_links.find(static_cast<uint8_t>(link));
  return it == m_links.end() ? kEmpty : it->second.bone;
}

CGeoVector3 CVisAnimationSet::GetLinkOffset(uint32_t locatorKind) const {
  const uint8_t link = LinkOfLocatorKind(locatorKind);
  if (link == 0) return {};
  auto it = m_links.find(link);
  return it == m_links.end() ? CGeoVector3() : it->second.offset;
}

const std::string& CVisAnimationSet::GetOverlayBone() const {
  auto it = m_links.find(0);
  return it == m_links.end() ? kEmpty : it->second.bone;
}

CGeoVector3 CVisAnimationSet::GetOverlayOffset() const {
  auto it = m_links.find(0);
  return it == m_links.end() ? CGeoVector3() : it->second.offset;
}

SVisAnimationKey CVisAnimationSet::FindWithFallback(SVisAnimationKey key, int32_t fallbackJob,
                                                    int32_t fallbackWeapon) const {
  for (int lookup = 0; lookup < 3; ++lookup) {
    if (m_animations.count(key)) return key;
    // The number is kept when the flag is cleared, so a missed spell 3 is next tried as weapon key
    // 3 if its attitude was not 0. For job 5, weapon key 3, attitude 2 and fallbacks 0 and 6, the
    // lookups are (5, 3, 2), (5, 3, 0) and (5, 6, 0); then (0, 6, 0) is returned untested.
    key.isSpell = 0;
    if (key.attitude != 0)
      key.attitude = 0;
    else if (key.weaponOrSpell != fallbackWeapon)
      key.weaponOrSpell = fallbackWeapon;
    else
      key.job = fallbackJob;
  }
  return key;
}

VisAnimationVariants* CVisAnimationSet::FindVariants(const SVisAnimationKey& key) {
  auto it = m_animations.find(key);
  return it == m_animations.end() ? nullptr : &it->second;
}

VisAnimationVariants* CVisAnimationSet::GetVariants(int32_t job, int32_t value, uint8_t attitude, int32_t isSpell) {
  // The returned key may be absent, so it is searched again with find, which unlike operator[]
  // adds no empty list.
  auto it = m_animations.find(FindWithFallback({job, value, attitude, isSpell}, 0, 6));
  return it == m_animations.end() ? nullptr : &it->second;
}

SVisAnimationVariantEntry* CVisAnimationSet::PickFrom(VisAnimationVariants& variants, uint32_t r) {
  for (SVisAnimationVariantEntry& entry : variants) {
    // With weights 60 and 30, a draw of 59 takes the first entry, 75 leaves 15 and takes the
    // second, and 95 leaves 5 and takes none. Once the weights reach 100, later entries are out of
    // reach for draws below 100.
    if (r < entry.weight) return &entry;
    r -= entry.weight;
  }
  return nullptr;
}

SVisAnimationVariant* CVisAnimationSet::PickVariant(const SVisRoomContext& context, int32_t job, int32_t value, uint8_t attitude,
                                                    int32_t isSpell, int32_t fallbackJob, int32_t fallbackWeapon) {
  auto it = m_animations.find(FindWithFallback({job, value, attitude, isSpell}, fallbackJob, fallbackWeapon));
  if (it == m_animations.end()) return nullptr;
  // The draw happens only after a list is found, so a missing key does not advance the generator.
  SVisAnimationVariantEntry* entry = PickFrom(it->second, VisAnimationDraw(context) % 100);
  return entry ? &entry->variant : nullptr;
}

const CSkAnimation* CVisAnimationSet::PickAnimation(const SVisRoomContext& context, int32_t job, int32_t value, uint8_t attitude,
                                                    int32_t isSpell) {
  SVisAnimationVariant* variant = PickVariant(context, job, value, attitude, isSpell, 0, 6);
  return variant ? GetVariantAnimation(*variant) : nullptr;
}

const CSkAnimation* CVisAnimationSet::GetVariantAnimation(SVisAnimationVariant& variant) const {
  // The clip is remembered in the caller's variant; a failed load leaves it null and is tried
  // again on the next call.
  if (!variant.animation && !variant.name.empty()) variant.animation = CachedClip(m_clips, variant.name);
  return variant.animation;
}

const CSkAnimation* CVisAnimationSet::NamedAnimation(const std::string& name) const {
  // Facial clips are not remembered here, so each call asks the manager again.
  return name.empty() ? nullptr : CachedClip(m_clips, name);
}

const CSkAnimation* CVisAnimationSet::GetMouthAnimation() const { return NamedAnimation(m_mouth); }
const CSkAnimation* CVisAnimationSet::GetEyebrowAnimation() const { return NamedAnimation(m_eyebrow); }
const CSkAnimation* CVisAnimationSet::GetEyeblinkAnimation() const { return NamedAnimation(m_eyeblink); }

const std::string& CVisAnimationSet::GetEmote(const std::string& name) const {
  auto it = m_emotes.find(name);
  // An emote stored with empty text looks the same to the caller as a missing one.
  return it == m_emotes.end() ? kEmpty : it->second;
}
