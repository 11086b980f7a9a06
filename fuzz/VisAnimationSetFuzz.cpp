// An animation set (".ams") comes with the game data: any file must read
// into a set whose look-ups and picks end, never into a half-read state.
// No visual manager runs here, so no clip file is opened.

#include <cstddef>
#include <cstdint>
#include <string>

#include "vis/base/VisAnimationSet.h"
#include "vis/base/VisRoomScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a visual world or manager: the picks draw nothing.
  const SVisRoomContext rooms;
  CVisAnimationSet set;
  if (!set.ReadText(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  for (const auto& [key, variants] : set.GetAnimations()) {
    // Every group gives at least one variant.
    if (variants.empty()) __builtin_trap();
    VisAnimationVariants* found = set.GetVariants(key.job, key.weaponOrSpell, key.attitude, key.isSpell);
    if (found != &variants) __builtin_trap();
    (void)set.PickVariant(rooms, key.job, key.weaponOrSpell, key.attitude, key.isSpell, 0, 6);
    for (uint32_t r = 0; r < 100; r += 7) (void)CVisAnimationSet::PickFrom(*found, r);
  }
  (void)set.PickAnimation(rooms, 3, 12, 2, 1);
  for (uint32_t kind = 0; kind < 64; ++kind) {
    (void)set.GetLinkBone(kind, true);
    (void)set.GetLinkBone(kind, false);
    (void)set.GetLinkOffset(kind);
  }
  (void)set.GetOverlayBone();
  for (const auto& [name, text] : set.GetEmotes())
    if (set.GetEmote(name) != text) __builtin_trap();
  return 0;
}
