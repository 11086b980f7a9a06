#include "content/GdTestUnitModels.h"

#include <string>

namespace gdtest {

std::vector<resbuild::UnitNPC> ModelledUnits(const resbuild::UnitNPC& like) {
  auto unit = [&](uint32_t id, resbuild::ModelList models) {
    resbuild::UnitNPC u = like;
    u.base.id = id;
    u.base.texts[0] = kUnitAnimationSet;
    u.base.texts[1] = "box";
    u.base.models = std::move(models);
    return u;
  };
  auto model = [](uint8_t kind, const std::string& file, uint8_t flags = 0) {
    resbuild::Model m;
    m.kind = kind;
    m.flags = flags;
    m.fileName = file;
    return m;
  };
  return {
      unit(kUnitModelled, {model(5, kUnitBody), model(7, kUnitSword), model(8, kUnitShield), model(24, kUnitWreck),
                           model(52, kUnitBlood), model(55, kUnitRider)}),
      unit(kUnitBodyWithExtension, {model(5, std::string(kUnitBody) + ".drs"), model(7, kUnitSword)}),
      unit(kUnitFlaggedWreck, {model(5, kUnitBody), model(24, kUnitWreck, 1)}),
      unit(kUnitEffectParts, {model(5, kUnitBody), model(5, "units/box_aura.xml"), model(16, kUnitSword),
                              model(16, "units/box_never.xml")}),
      unit(kUnitModelledRider, {model(5, kUnitRider)}),
  };
}

}  // namespace gdtest
