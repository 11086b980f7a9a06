#pragma once
// The animation set of a model (".ams", XML): the bones and offsets of the
// 30 attachment links, the clips to play for a job, a weapon or spell and an
// attitude (weighted random variants), the facial clips and the emotes. One
// set per file name is shared through the visual manager's cache.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/GeoVector3.h"

class CSkAnimation;
class CVisManager;
struct SVisRoomContext;
class TiXmlElement;

struct SVisAnimationKey {
  int32_t job = 0;
  // A weapon kind plus 1, or a spell number.
  int32_t weaponOrSpell = 6;
  uint8_t attitude = 0;
  int32_t isSpell = 0;

  // Job, then is spell, then weapon or spell, then attitude.
  bool operator<(const SVisAnimationKey& o) const {
    if (job != o.job) return job < o.job;
    if (isSpell != o.isSpell) return isSpell < o.isSpell;
    if (weaponOrSpell != o.weaponOrSpell) return weaponOrSpell < o.weaponOrSpell;
    return attitude < o.attitude;
  }
  bool operator==(const SVisAnimationKey& o) const = default;
};

struct SVisAnimationVariant {
  // Loaded on first use through the clip cache, not owned.
  const CSkAnimation* animation = nullptr;
  // The walk speed of distance cycles; -1 when the set gives none.
  float distance = -1.0f;
  std::string name;
};

struct SVisAnimationVariantEntry {
  uint8_t weight = 100;
  SVisAnimationVariant variant;
};

using VisAnimationVariants = std::vector<SVisAnimationVariantEntry>;

struct SVisAnimationLink {
  std::string bone;
  CGeoVector3 offset;
};

class CVisAnimationSet {
 public:
  static constexpr uint32_t kLinkCount = 30;
  static const char* const kLinkNames[kLinkCount];

  // An empty set.
  CVisAnimationSet() = default;
  // Reads the file; throws std::runtime_error naming it when it cannot be
  // read or parsed. Clips are asked of the clip cache of `clips` (the
  // manager whose cache holds the set) while reading and when first played;
  // a set without one names its clips but loads none.
  CVisAnimationSet(const std::string& fileName, CVisManager* clips);
  // Reads the elements below a document's root (any name).
  void Read(const TiXmlElement* root);
  // Parses XML text (the fuzz target and tests) as the game parses the file
  // (CXmlDomDocument::ParseText); false when it is no XML.
  bool ReadText(const std::string& text);

  // 0-29, or -1 for a name that is none of the 30.
  static int32_t LinkOfName(const std::string& name);
  // The link of a model part's locator kind; 0 for none.
  static uint8_t LinkOfLocatorKind(uint32_t kind);
  // The bone of a link (or, with `mapKind`, of a locator kind); empty for
  // link 0 and for links the set has no entry for.
  const std::string& GetLinkBone(uint32_t value, bool mapKind) const;
  // The offset of a locator kind's link; zero for none.
  CGeoVector3 GetLinkOffset(uint32_t locatorKind) const;
  const std::string& GetOverlayBone() const;
  CGeoVector3 GetOverlayOffset() const;

  // Relaxes the key until the animations hold it, at most three lookups:
  // is spell 0, then attitude 0, then the fallback weapon, then the
  // fallback job; the key returned is the one to look up last.
  SVisAnimationKey FindWithFallback(SVisAnimationKey key, int32_t fallbackJob, int32_t fallbackWeapon) const;
  // The variants of exactly this key, or null.
  VisAnimationVariants* FindVariants(const SVisAnimationKey& key);
  // The variants of the key after the fallbacks (job 0, weapon 6), or null.
  VisAnimationVariants* GetVariants(int32_t job, int32_t value, uint8_t attitude, int32_t isSpell);
  // One variant drawn by weight (`PickFrom`), or null.
  SVisAnimationVariant* PickVariant(const SVisRoomContext& context, int32_t job, int32_t value, uint8_t attitude, int32_t isSpell,
                                    int32_t fallbackJob, int32_t fallbackWeapon);
  // The clip of a variant picked with fallbacks job 0 and weapon 6.
  const CSkAnimation* PickAnimation(const SVisRoomContext& context, int32_t job, int32_t value, uint8_t attitude, int32_t isSpell);
  // The variant's clip, loaded on first use.
  const CSkAnimation* GetVariantAnimation(SVisAnimationVariant& variant) const;
  const CSkAnimation* GetMouthAnimation() const;
  const CSkAnimation* GetEyebrowAnimation() const;
  const CSkAnimation* GetEyeblinkAnimation() const;
  // Empty when the set has no emote of that name.
  const std::string& GetEmote(const std::string& name) const;

  // The variant for a draw r (0-99): the first whose weight is above what
  // is left of r; null when the weights run out first (so a weight of 0 is
  // never drawn).
  static SVisAnimationVariantEntry* PickFrom(VisAnimationVariants& variants, uint32_t r);

  const std::map<uint8_t, SVisAnimationLink>& GetLinks() const { return m_links; }
  const std::map<SVisAnimationKey, VisAnimationVariants>& GetAnimations() const { return m_animations; }
  const std::map<std::string, std::string>& GetEmotes() const { return m_emotes; }
  const std::string& GetMouthName() const { return m_mouth; }
  const std::string& GetEyebrowName() const { return m_eyebrow; }
  const std::string& GetEyeblinkName() const { return m_eyeblink; }

 private:
  const CSkAnimation* NamedAnimation(const std::string& name) const;

  std::map<uint8_t, SVisAnimationLink> m_links;
  CVisManager* m_clips = nullptr;
  std::string m_mouth;
  std::string m_eyebrow;
  std::string m_eyeblink;
  std::map<SVisAnimationKey, VisAnimationVariants> m_animations;
  std::map<std::string, std::string> m_emotes;
};

// The draws of loop starts and variant picks: non-negative integers up to
// 32767 from the generator of the context's running visual world (visual
// randomness never touches the game's); without one, from the services' own
// generator (VisRandomOf); 0 without either. The services' draw hook, when
// set, replaces them.
uint32_t VisAnimationDraw(const SVisRoomContext& context);
