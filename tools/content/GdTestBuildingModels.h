#pragma once
// The modelled buildings, objects and deposits of the test game data: their
// records name the files that the building content builder
// (DspTestBuildingContent.h) writes, for the building and object visuals.
// The simulation treats them like any other record; only the visual side
// opens the files.

#include <cstdint>

#include "content/ResGameDataWriter.h"

namespace gdtest {
// A strategy building (health 100, 100 units of construction) of part ids:
// 1 the main model (kind 1) with an effect (kind 1 ".xml"), 2 a roof (kind
// 5), 3 a mill turning its clip (kind 6), 4 a part whose mesh is missing
// (kind 7) and 5 one whose clip is missing (kind 8); the construction site
// (kind 3), flags at the kind-9 locators (kind 44), night lights (kind 42),
// torches at the kind-18 locators (kind 51) and its ground decal (kind 2).
// Its main model is 4 m high with 12 flame locators, an overlay point at
// 5 m, two night and two flag locators and one torch locator. Upgrade 70
// (1000 ms) adds a tower (part 10, mode 0) and replaces the roof (part 2,
// mode 1); upgrade 71 (no time) adds a spire (part 11).
inline constexpr uint16_t kVisHall = 240;
inline constexpr uint32_t kVisHallUpgrade = 70;
inline constexpr uint32_t kVisHallUpgradeAtOnce = 71;
// A building without a main model: a kind-1 ".XML" entry and a roof.
inline constexpr uint16_t kVisHallNoMain = 241;
// A building that shoots the arrow model (kind 16).
inline constexpr uint16_t kVisTower = 242;
// Map objects: a prop of a main model (kind 1), a view model (kind 41), two
// animated parts (kinds 5 and 6), a static part (kind 7) and night lights
// (kind 42); a portal and a travel stone with their effect (kind 43); a
// wisp whose main model is an effect file.
inline constexpr uint32_t kVisProp = 50;
inline constexpr uint32_t kVisPortal = 51;
inline constexpr uint32_t kVisTravelStone = 52;
inline constexpr uint32_t kVisWisp = 53;
// A tree (kind 13) beside a main model that the tree replaces, and a deposit
// that is a tree.
inline constexpr uint32_t kVisTreeObject = 54;
inline constexpr uint32_t kVisTreeDeposit = 11;
// Props that ask for the background's large models (record flag 0x08) over
// a roof part: one of a model 9 high (volume 9), one 8 high (volume 8).
inline constexpr uint32_t kVisLargeProp = 55;
inline constexpr uint32_t kVisLargeFlaggedSmallProp = 56;
// Levers over a roof part: a switch of the animated flag (2-second clip), a
// gate of a static model 9 high (volume 9) and a switch of one 8 high.
inline constexpr uint32_t kVisLever = 57;
inline constexpr uint32_t kVisGateLever = 58;
inline constexpr uint32_t kVisTallLever = 59;
// A map object of a ground decal alone (kind 2), no model.
inline constexpr uint32_t kVisDecalProp = 60;
// A map object that marks the ground it covers in the terrain's coverage map
// (record flag 0x40): its model is 2.2 m high over a 4 x 4 m collision
// shape, with its pivot at (1, 0.5, -1.1).
inline constexpr uint32_t kVisCoverProp = 61;
// Deposits: every stage model (kinds 19-22), and one with stage 0 only
// beside its kind-1 model.
inline constexpr uint32_t kVisDeposit = 9;
inline constexpr uint32_t kVisDepositFallback = 10;

// Files (".drs", ".ska" and ".xml" added as the visuals add them).
inline constexpr const char* kVisHallModel = "vis/hall";
inline constexpr const char* kVisHallEffect = "vis/hall_smoke.xml";
inline constexpr const char* kVisHallRoof = "vis/hall_roof";
inline constexpr const char* kVisHallMill = "vis/hall_mill";
inline constexpr const char* kVisHallSite = "vis/hall_site";
inline constexpr const char* kVisHallFlag = "vis/hall_flag";
inline constexpr const char* kVisHallTower = "vis/hall_tower";
inline constexpr const char* kVisHallSpire = "vis/hall_spire";
inline constexpr const char* kVisSpin = "vis/spin";
inline constexpr const char* kVisNightLight = "vis/night.xml";
inline constexpr const char* kVisTorch = "vis/torch.xml";
inline constexpr const char* kVisDecal = "vis/decal";
inline constexpr const char* kVisArrow = "vis/arrow";
inline constexpr const char* kVisPropModel = "vis/prop";
inline constexpr const char* kVisPropView = "vis/prop_view";
inline constexpr const char* kVisGate = "vis/gate.xml";
inline constexpr const char* kVisWispEffect = "vis/wisp.xml";
// A tree file without its ".spt" (the visuals add it).
inline constexpr const char* kVisTree = "vis/Oak";
inline constexpr const char* kVisRock = "vis/rock";
inline constexpr const char* kVisLever8 = "vis/lever_8";
inline constexpr const char* kVisLever9 = "vis/lever_9";
inline constexpr const char* kVisRockStage = "vis/rock_";  // + 0..3
inline constexpr const char* kVisCoverModel = "vis/cover";
}  // namespace gdtest

void GdTestAddBuildingModels(resbuild::GameData& data);
