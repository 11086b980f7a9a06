// The skirmish's display content: a rerun writes the same bytes, every file
// reads through the game's own readers, and a running harness game with a
// visual main gives its figures, buildings, deposits and arrows the models
// their records name.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Skirmish.h"
#include "resbuild/ResGameDataWriter.h"
#include "res/ResHead.h"
#include "res/ResMain.h"
#include "res/ResUnitAvatar.h"
#include "SkirmishFixture.h"
#include "SkirmishVisualContent.h"
#include "dsp/DrwResource.h"
#include "dsp/DspImage.h"
#include "dsp/DspMeshFile.h"
#include "dsp/drw/DrwAnimatedMeshFileNode.h"
#include "dsp/drw/DrwMeshNode.h"
#include "dsp/sk/SkAnimation.h"
#include "dsp/sk/SkSkeleton.h"
#include "fx/FxNodeBillboard.h"
#include "fx/FxNodeEmitter.h"
#include "fx/PtlEmitter.h"
#include "fx/PtlSatellite.h"
#include "fx/FxNodeMaster.h"
#include "gd/GdMain.h"
#include "mtl/MtlRegister.h"
#include "gd/aspect/GdAspectHealth.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "base/GeoRay.h"
#include "vis/base/VisAnimationSet.h"
#include "vis/base/VisAttachedFigures.h"
#include "base/FsFileSystem.h"
#include "content/DspTestSkeletons.h"
#include "res/ResObject.h"
#include "res/ResBuildingRTS.h"
#include "res/ResItemEquipment.h"
#include "trn/TrnDecalNodeStatic.h"
#include "vis/building/VisBuilding.h"
#include "vis/base/VisContent.h"
#include "vis/main/VisInterfaceServices.h"
#include "vis/main/VisMain.h"
#include "pln/TreeRT/TreeRT.h"
#include "pln/TreeRT/TreeRTContext.h"
#include "vis/base/VisManager.h"
#include "vis/render/VisPreviewRenderer.h"
#include "vis/base/VisTime.h"
#include "vis/figure/VisAvatarModel.h"
#include "vis/figure/VisFigure.h"
#include "vis/figure/VisFigureWorker.h"
#include "vis/overlay/VisConstructionRallyPoint.h"
#include "vis/object/VisObject.h"
#include "vis/object/VisProjectile.h"
#include "vis/render/VisLightSet.h"
#include "vis/render/VisLightingFile.h"

namespace {

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

const CDrwResource* ResourceOf(const CDrwNode* node) {
  if (auto* mesh = dynamic_cast<const CDrwMeshFileNode*>(node)) return mesh->GetResource();
  if (auto* animated = dynamic_cast<const CDrwAnimatedMeshFileNodeBase*>(node)) return animated->GetResource();
  return nullptr;
}

// Whether the node or one below it draws the model file (without ".drs").
bool Draws(const CDrwNode& node, const std::string& file) {
  const CDrwResource* resource = CVisManager::Instance()->CreateMeshNode(file + ".drs");
  if (!resource) return false;
  std::vector<const CDrwNode*> open{&node};
  while (!open.empty()) {
    const CDrwNode* n = open.back();
    open.pop_back();
    if (ResourceOf(n) == resource) return true;
    for (size_t i = 0; i < n->GetChildren().GetCount(); ++i) open.push_back(n->GetChildren()[i]);
  }
  return false;
}

// The manager and clock as the pre-game makes them.
struct SVisScope {
  SVisScope() {
    CVisManager::CreateInstance();
    CVisTime::CreateInstance(0);
  }
  ~SVisScope() {
    CVisTime::DestroyInstance();
    CVisManager::DestroyInstance();
  }
};

}  // namespace

TEST(SkirmishVisualContent, ARerunWritesTheSameBytes) {
  const auto first = skirmish::VisualContentFiles();
  EXPECT_EQ(first, skirmish::VisualContentFiles());
  EXPECT_EQ(skirmish::ContentFiles(), skirmish::ContentFiles());
  std::set<std::string> paths;
  for (const auto& [path, bytes] : first) {
    EXPECT_TRUE(paths.insert(path).second) << "written twice: " << path;
    EXPECT_EQ(path.find('\\'), std::string::npos) << path;
  }
}

// Models hold drawable pairs, sets and clips read whole, effects and tables
// parse, images decode: nothing the visuals open is refused or half read.
TEST(SkirmishVisualContent, EveryFileReadsThroughTheGamesReaders) {
  CSkirmishContent content("", true);
  SVisScope vis;
  // The water scene's props carry the effect materials, which the display
  // start hands the material factory.
  MtlRegisterMaterials();
  CVisManager& manager = *CVisManager::Instance();
  uint32_t models = 0, sets = 0, clips = 0, images = 0, trees = 0;
  for (const auto& [path, bytes] : skirmish::VisualContentFiles()) {
    SCOPED_TRACE(path);
    if (EndsWith(path, ".drs")) {
      const CDrwResource* resource = manager.CreateMeshNode(path);
      ASSERT_NE(resource, nullptr);
      ASSERT_NE(resource->GetMeshFile(), nullptr);
      EXPECT_EQ(resource->GetMeshFile()->GetError(), "");
      EXPECT_FALSE(resource->GetMeshFile()->GetPairs().empty());
      ++models;
    } else if (EndsWith(path, ".ams")) {
      const CVisAnimationSet* set = manager.GetAnimationSet(path);
      ASSERT_NE(set, nullptr);
      EXPECT_EQ(set->GetOverlayBone(), "upper");
      ++sets;
    } else if (EndsWith(path, ".ska")) {
      const CSkAnimation clip(path);
      EXPECT_FALSE(clip.IsEmpty());
      EXPECT_GT(clip.GetLength(), 0.0f);
      ++clips;
    } else if (EndsWith(path, ".spt")) {
      CTreeRTContext context;
      CTreeRT tree(context);
      ASSERT_TRUE(tree.LoadTree(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
          << tree.GetLastErrorText();
      EXPECT_TRUE(tree.Compute(nullptr, 1, true)) << tree.GetLastErrorText();
      ++trees;
    } else if (EndsWith(path, ".xml")) {
      TiXmlDocument doc;
      doc.Parse(bytes.c_str());
      EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    } else if (EndsWith(path, ".tga") || EndsWith(path, ".dds")) {
      SDspImageData image;
      std::string error;
      EXPECT_TRUE(CDspImageCodecs::Instance().Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image,
                                                   error))
          << error;
      ++images;
    } else {
      ADD_FAILURE() << "a file of no kind the visuals read";
    }
  }
  EXPECT_GE(models, 20u);
  EXPECT_EQ(sets, 7u);  // the four skirmish looks, the elder, the hero and the rider
  EXPECT_GE(clips, 4u * 8u);
  EXPECT_GT(images, 10u);
  EXPECT_EQ(trees, 3u);
  // The tables as the visual main loads them.
  EXPECT_TRUE(manager.LoadTeamColors(viscontent::kTeamColors));
  EXPECT_GE(manager.GetTeamColorCount(), 2u);
  EXPECT_TRUE(manager.LoadCrossFadeDurations(viscontent::kCrossFadeTable));
  EXPECT_GT(manager.GetCrossFadeCount(), 0u);
  ASSERT_TRUE(manager.LoadWorkerTools(viscontent::kWorkerTools));
  EXPECT_NE(manager.GetWorkerToolResource(skirmish::kFaction, 1), nullptr);
  SVisLightSet set;
  SVisLightingValues values;
  IVisLightingTarget target;
  EXPECT_TRUE(VisReadLightingFile(kVisLitConfig, set, values, target, 0.0f));
  // A burning building's flames: the effect loader keeps both glows, over
  // the glow texture, and the flame particles over their own.
  CFxNodeMaster fire("base/gfx/effects/Effect_Building_Fire.xml", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(fire.GetChildren().GetCount(), 3u);
  for (size_t i = 0; i < 2; ++i) {
    auto* glow = dynamic_cast<CFxNodeBillboard*>(fire.GetChildren()[i]);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->GetResourceName(), "base/gfx/effects/skirmish_glow.tga");
  }
  auto* flames = dynamic_cast<CFxNodeEmitter*>(fire.GetChildren()[2]);
  ASSERT_NE(flames, nullptr);
  EXPECT_EQ(flames->GetResourceName(), "base/gfx/effects/skirmish_particle.tga");
  EXPECT_EQ(flames->GetEmitter().GetParameters().particleCount, 40);
  // An order's green sparks and a new figure's motes rise over their glows.
  for (const auto& [file, count] : {std::pair<const char*, int32_t>{"base/gfx/effects/Effect_Misc_Goto.xml", 16},
                                    {"base/gfx/effects/Effect_Spawn_Unit.xml", 30}}) {
    SCOPED_TRACE(file);
    CFxNodeMaster effect(file, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(effect.GetChildren().GetCount(), 2u);
    auto* particles = dynamic_cast<CFxNodeEmitter*>(effect.GetChildren()[1]);
    ASSERT_NE(particles, nullptr);
    EXPECT_EQ(particles->GetResourceName(), "base/gfx/effects/skirmish_particle.tga");
    EXPECT_EQ(particles->GetEmitter().GetParameters().particleCount, count);
  }
  // A spell's aura: its glow, violet motes rising and pale sparks circling.
  CFxNodeMaster spell(skirmish::kSpellEffect, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(spell.GetChildren().GetCount(), 3u);
  auto* motes = dynamic_cast<CFxNodeEmitter*>(spell.GetChildren()[1]);
  auto* sparks = dynamic_cast<CFxNodeSatellite*>(spell.GetChildren()[2]);
  ASSERT_NE(motes, nullptr);
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(motes->GetEmitter().GetParameters().particleCount, 40);
  EXPECT_EQ(sparks->GetSatellite().GetParameters().particleCount, 24);
  EXPECT_EQ(sparks->GetResourceName(), "base/gfx/effects/skirmish_particle.tga");
}

// Heads of both sexes get a face and hair skinned to the skeleton of their
// sex's naked body (the avatar model poses them with the body's pose), and
// the hero set; an avatar unit names the set. Heads that bring models keep them.
TEST(SkirmishVisualContent, TheAvatarsHeadsAndBodiesShareTheirSkeleton) {
  CSkirmishContent content("", true, [](resbuild::GameData& data) {
    for (uint32_t id : {1u, 2u, 3u}) {
      resbuild::Head head;
      head.id = id;
      head.female = id == 2 ? 1 : 0;
      data.heads.push_back(head);
    }
    data.heads.back().models = {{0, 6, 0, "own_head", ""}};
    resbuild::UnitAvatar avatar;
    avatar.base.id = 5046;
    data.avatars.push_back(avatar);
  });
  SVisScope vis;
  CVisManager& manager = *CVisManager::Instance();
  const CResMain& data = *CResMain::Instance();
  for (const auto& [id, body] : {std::pair<uint16_t, const char*>{1, visavatar::kMaleBody}, {2, visavatar::kFemaleBody}}) {
    SCOPED_TRACE(id);
    const CResHead& head = data.HeadGet(id);
    EXPECT_EQ(head.GetAnimationSet(), skirmish::kAvatarFigure);
    const CDrwResource* bodyMesh = manager.CreateMeshNode(body);
    ASSERT_NE(bodyMesh, nullptr);
    ASSERT_NE(bodyMesh->GetSkeleton(), nullptr);
    for (uint8_t kind : {6, 12}) {
      const CDrwResource* part = manager.CreateMeshNode(head.GetModels().GetName(kind) + ".drs");
      ASSERT_NE(part, nullptr) << "kind " << int(kind);
      ASSERT_NE(part->GetSkeleton(), nullptr);
      EXPECT_EQ(part->GetSkeleton()->GetBoneCount(), bodyMesh->GetSkeleton()->GetBoneCount());
    }
  }
  EXPECT_EQ(data.HeadGet(3).GetModels().GetName(6), "own_head");
  EXPECT_NE(manager.GetAnimationSet(std::string(skirmish::kAvatarFigure) + ".ams"), nullptr);
  EXPECT_EQ(data.UnitGetAvatar(5046).GetAnimationSet(), skirmish::kAvatarFigure);
}

// The files the visuals name in code (a worker's carried goods, the way-point
// flag and the banner of each fraction) load under the code's own names, and
// each flag's clip turns a bone of its model's skeleton, so the flag waves.
TEST(SkirmishVisualContent, TheGoodsAndFlagsTheCodeNamesReadAndTheFlagsWave) {
  CSkirmishContent content("", true);
  SVisScope vis;
  CVisManager& manager = *CVisManager::Instance();
  for (const uint32_t good : {1u, 4u, 5u}) {
    SCOPED_TRACE(good);
    const CDrwResource* mesh = manager.CreateMeshNode(CVisFigureWorker::GoodMesh(good));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetSkeleton(), nullptr);
  }
  std::vector<SVisFlagFiles> flags = {{CVisWayPoint::kMesh, CVisWayPoint::kClip}};
  for (const uint32_t fraction : {1u, 2u, 3u}) flags.push_back(VisRallyPointFiles(fraction));
  std::set<std::string> meshes;
  for (const SVisFlagFiles& flag : flags) {
    SCOPED_TRACE(flag.mesh);
    meshes.insert(flag.mesh);
    const CDrwResource* mesh = manager.CreateMeshNode(flag.mesh);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->GetSkeleton(), nullptr);
    const CSkAnimation clip(flag.clip);
    ASSERT_FALSE(clip.IsEmpty());
    EXPECT_EQ(clip.GetAddressMode(), 1u);  // it loops
    ASSERT_GT(clip.GetTrackCount(), 0u);
    for (uint32_t t = 0; t < clip.GetTrackCount(); ++t)
      EXPECT_GE(mesh->GetSkeleton()->FindBoneByHash(clip.GetTrack(t).hash), 0) << t;
  }
  EXPECT_EQ(meshes.size(), 4u);
}

// The mount item names the horse for either sex and the mount table its
// riding set, which seats the rider on the horse's saddle bone and whose
// clips turn bones of the rider or the horse; the lever's clip turns its
// handle for 2 s and stops; the decal's records span 10 m around the
// building, over its two textures; the impostor's pair loads.
TEST(SkirmishVisualContent, TheMountLeverDecalAndImpostorFitTheirVisuals) {
  CSkirmishContent content("", true);
  SVisScope vis;
  CVisManager& manager = *CVisManager::Instance();
  const CResMain& data = *CResMain::Instance();
  const CResModelList& mountModels = data.ItemEquipmentGet(skirmish::kMountItem).GetModels();
  for (uint32_t female : {0u, 1u}) {
    const SResModel* entry = mountModels.Find(55, female);
    ASSERT_NE(entry, nullptr) << female;
    EXPECT_EQ(entry->FileName, skirmish::kMountModel);
  }
  const CDrwResource* horse = manager.CreateMeshNode(std::string(skirmish::kMountModel) + ".drs");
  ASSERT_NE(horse, nullptr);
  ASSERT_NE(horse->GetSkeleton(), nullptr);
  EXPECT_EQ(GetAttachmentAnimationSets().GetAnimationSetName(skirmish::kMountItem), skirmish::kRidingSet);
  const CVisAnimationSet* riding = manager.GetAnimationSet(std::string(skirmish::kRidingSet) + ".ams");
  ASSERT_NE(riding, nullptr);
  const std::string& seat = riding->GetLinkBone(55, true);
  EXPECT_EQ(seat, "saddle");
  EXPECT_GE(horse->GetSkeleton()->FindBoneByHash(TestSkHash(seat)), 0);
  EXPECT_FLOAT_EQ(riding->GetLinkOffset(55).y, -0.9f);
  const CDrwResource* rider = manager.CreateMeshNode(visavatar::kMaleBody);
  ASSERT_NE(rider, nullptr);
  for (const char* clipName : {"idle", "walk", "die"}) {
    SCOPED_TRACE(clipName);
    const CSkAnimation clip(std::string(skirmish::kRidingSet) + "_" + clipName + ".ska");
    ASSERT_GT(clip.GetTrackCount(), 0u);
    for (uint32_t t = 0; t < clip.GetTrackCount(); ++t) {
      const uint32_t hash = clip.GetTrack(t).hash;
      EXPECT_TRUE(horse->GetSkeleton()->FindBoneByHash(hash) >= 0 || rider->GetSkeleton()->FindBoneByHash(hash) >= 0);
    }
  }

  const CResObject& leverRecord = data.ObjectGet(skirmish::kLeverObject);
  EXPECT_EQ(leverRecord.GetObjectFlags(), 0x01);
  const SResModel* handle = leverRecord.GetModels().Find(1, 0);
  const SResModel* sound = leverRecord.GetModels().Find(54, 0);
  ASSERT_NE(handle, nullptr);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->FileName, skirmish::kLeverSound);
  const CDrwResource* lever = manager.CreateMeshNode(handle->FileName + ".drs");
  ASSERT_NE(lever, nullptr);
  ASSERT_NE(lever->GetSkeleton(), nullptr);
  const CSkAnimation clip(handle->Second + ".ska");
  EXPECT_FLOAT_EQ(clip.GetLength(), 2.0f);
  EXPECT_EQ(clip.GetAddressMode(), 0u);  // it stops at its end
  ASSERT_EQ(clip.GetTrackCount(), 1u);
  EXPECT_GE(lever->GetSkeleton()->FindBoneByHash(clip.GetTrack(0).hash), 0);

  const SResModel* decal = data.BuildingGetRTS(skirmish::kHeadquarters).GetModels().Find(2, 0);
  ASSERT_NE(decal, nullptr);
  const CDrwResource* decalMesh = manager.CreateMeshNode(decal->FileName + ".drs");
  ASSERT_NE(decalMesh, nullptr);
  const CTrnDecalNodeStatic::SDecalSource source = CTrnDecalNodeStatic::SourceOf(*decalMesh);
  EXPECT_EQ(source.corners[0], CGeoVector3(-5, 0, -5));
  EXPECT_EQ(source.corners[1], CGeoVector3(5, 0, -5));
  EXPECT_EQ(source.corners[2], CGeoVector3(-5, 0, 5));
  EXPECT_NE(decalMesh->GetMeshFile()->GetPairs().front().material->texture2, nullptr);

  for (const char* suffix : {"_color_depth.dds", "_sh4.dds"})
    EXPECT_TRUE(CFsFileSystem::Instance()->FileExists(std::string(skirmish::kImpostorName) + suffix)) << suffix;
}

// The harness game with a visual main: every figure, building and deposit
// draws the model its record names, and the ranged warriors' arrows fly as
// the arrow model.
TEST(SkirmishVisualContent, TheHarnessGameBuildsEveryVisualWithItsModel) {
  SSkirmishOptions options;
  options.aiOff = true;
  options.harness = SSkirmishHarness{};
  CSkirmish game(options);
  game.Run(1);  // the map's script damages half the buildings in the first step
  SVisScope scope;
  CVisMain vis(&game.Game(), nullptr, nullptr, nullptr);
  CVisManager& manager = *CVisManager::Instance();
  CGdIdAdministration& registry = game.Main().GetIdAdministration();

  const std::vector<SSkirmishHarnessSide> sides = SkirmishHarnessSides(game);
  ASSERT_EQ(sides.size(), 2u);
  std::set<std::string> bodies;
  std::set<skirmish::EBuildingLook> looks;
  for (const SSkirmishHarnessSide& side : sides) {
    // The harness forces and each base's start workers and headquarters.
    EXPECT_GE(side.figures.size(), 100u);
    EXPECT_EQ(side.buildings.size(), 11u);
    for (uint32_t id : side.figures) {
      auto* visual = dynamic_cast<CVisFigure*>(manager.GetVisual(id));
      ASSERT_NE(visual, nullptr) << id;
      ASSERT_TRUE(visual->HasModel()) << id;
      const uint32_t unit = static_cast<CGdFigure*>(registry.GetEntity(id))->GetUnitId();
      const char* body = unit == skirmish::kWorker ? skirmish::kWorkerBody
                         : unit == skirmish::kMelee ? skirmish::kMeleeBody
                                                    : skirmish::kRangedBody;
      EXPECT_TRUE(Draws(*visual, body)) << id;
      EXPECT_TRUE(Draws(*visual, std::string(body) + "_part")) << id;
      EXPECT_NE(visual->GetAnimationSystem()->GetAnimationSet(), nullptr) << id;
      bodies.insert(body);
    }
    uint32_t damaged = 0;
    for (uint32_t id : side.buildings) {
      auto* visual = dynamic_cast<CVisBuilding*>(manager.GetVisual(id));
      ASSERT_NE(visual, nullptr) << id;
      const auto* building = static_cast<CGdBuilding*>(registry.GetEntity(id));
      EXPECT_TRUE(Draws(*visual, skirmish::BuildingModelOf(building->GetTypeId()))) << id;
      // The colour its rally-point banner takes.
      EXPECT_NE(static_cast<CVisNode*>(visual)->GetTeamColor(), nullptr) << id;
      looks.insert(skirmish::BuildingLookOf(building->GetTypeId()));
      if (building->GetAspectHealth()->GetCurrent() < building->GetAspectHealth()->GetMaximum() * 0.5f) ++damaged;
    }
    EXPECT_EQ(damaged, 5u);
  }
  EXPECT_EQ(bodies.size(), 3u);
  EXPECT_EQ(looks.size(), 4u);

  uint32_t deposits = 0;
  CGdEntityIterator resources(registry, kGdCategoryObjectResource);
  while (CGdEntity* e = resources.Next()) {
    auto* visual = dynamic_cast<CVisObjectResource*>(manager.GetVisual(e->GetRef()));
    ASSERT_NE(visual, nullptr);
    EXPECT_NE(visual->GetModelFile().find("skirmish_deposit_"), std::string::npos) << visual->GetModelFile();
    EXPECT_TRUE(Draws(*visual, visual->GetModelFile())) << visual->GetModelFile();
    ++deposits;
  }
  EXPECT_GE(deposits, 39u);

  // The sides fight on their own: the ranged warriors shoot.
  uint32_t arrows = 0;
  for (uint32_t step = 0; step < 120 && arrows == 0; ++step) {
    game.Step(false);
    CGdEntityIterator projectiles(registry, kGdCategoryProjectile);
    while (CGdEntity* e = projectiles.Next()) {
      auto* visual = dynamic_cast<CVisProjectile*>(manager.GetVisual(e->GetRef()));
      ASSERT_NE(visual, nullptr);
      EXPECT_EQ(visual->GetShown(), skirmish::kArrowModel);
      EXPECT_TRUE(Draws(*visual, skirmish::kArrowModel));
      ++arrows;
    }
  }
  EXPECT_GT(arrows, 0u);
}

// A click's ray through the drawn body of a headquarters (high up in its
// roof, above the footprint's collision shape), a worker's torso and a
// deposit's heap picks that entity: the models carry their drawn triangles
// as the shape rays are tested against.
TEST(SkirmishVisualContent, AClicksRayThroughTheDrawnBodyPicksTheEntity) {
  SSkirmishOptions options;
  options.aiOff = true;
  options.creatures = 0;
  CSkirmish game(options);
  SVisScope scope;
  CVisMain vis(&game.Game(), nullptr, nullptr, nullptr);
  CVisManager& manager = *CVisManager::Instance();
  CGdIdAdministration& registry = game.Main().GetIdAdministration();
  CVisInterfaceServices& services = *vis.GetInterfaceServices();

  const CGdEntity* keep = nullptr;
  const CGdEntity* worker = nullptr;
  const CGdEntity* deposit = nullptr;
  for (CGdEntityIterator it(registry, kGdCategoryBuilding); CGdEntity* e = it.Next();) {
    if (!keep && static_cast<CGdBuilding*>(e)->GetTypeId() == skirmish::kHeadquarters) keep = e;
  }
  for (CGdEntityIterator it(registry, kGdCategoryFigure); CGdEntity* e = it.Next();) {
    if (!worker && static_cast<CGdFigure*>(e)->GetUnitId() == skirmish::kWorker) worker = e;
  }
  for (CGdEntityIterator it(registry, kGdCategoryObjectResource); CGdEntity* e = it.Next();) {
    if (!deposit) deposit = e;
  }
  ASSERT_TRUE(keep && worker && deposit);

  struct SCase {
    const char* name;
    const CGdEntity* entity;
    float height;  // of the aimed point above the entity's origin
  };
  const SCase cases[] = {{"the keep's roof at 5 m", keep, 5.0f},
                         {"the keep's wall at 2 m", keep, 2.0f},
                         {"a worker's torso", worker, 1.2f},
                         {"a deposit's heap", deposit, 0.5f}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CDrwNode* visual = manager.GetVisual(c.entity->GetRef());
    ASSERT_NE(visual, nullptr);
    // As the iso camera looks: from 30 m off and 20 m up.
    const CGeoVector3 aim = visual->GetWorldTransform().translation + CGeoVector3(0.0f, c.height, 0.0f);
    const CGeoVector3 eye = aim + CGeoVector3(0.0f, 20.0f, -30.0f);
    const CGeoVector3 along = aim - eye;
    const VisPickList picks = services.PickEntitiesOnRay(CGeoRay(eye, along * (1000.0f / along.Length())), 1.0f);
    const auto hit = std::find_if(picks.begin(), picks.end(),
                                  [&](const SVisPick& p) { return p.ref == c.entity->GetRef(); });
    ASSERT_TRUE(hit != picks.end()) << picks.size() << " other picks";
    // Met on its near side, not behind the aimed point.
    EXPECT_LT(hit->distance, along.Length());
  }
}

// Every preview renderer has cameras for the avatar's race of both sexes;
// the button portraits frame head and shoulders: the frame (the preview's
// vertical scale is 2.37) holds the whole head but not the hips.
TEST(SkirmishVisualContent, ThePortraitCamerasFrameHeadAndShoulders) {
  CSkirmishContent content("", true);
  SVisScope vis;
  const SVisPreviewRenderers renderers = VisReadPreviewRenderers(skirmish::kPortraitPositions);
  for (EVisRendererKind kind : {EVisRendererKind::kButton, EVisRendererKind::kEquipment, EVisRendererKind::kSelection,
                                EVisRendererKind::kPreviewWidget}) {
    SCOPED_TRACE(static_cast<int>(kind));
    SVisPreviewCamera camera;
    EXPECT_TRUE(renderers.Get(kind).FindCamera(1, 0, camera));
    EXPECT_TRUE(renderers.Get(kind).FindCamera(1, 1, camera));
  }
  for (uint32_t female : {0u, 1u}) {
    SCOPED_TRACE(female);
    SVisPreviewCamera camera;
    ASSERT_TRUE(renderers.Get(EVisRendererKind::kButton).FindCamera(1, female, camera));
    const CDrwResource* head = CVisManager::Instance()->CreateMeshNode(skirmish::AvatarHeadModelOf(female) + ".drs");
    ASSERT_NE(head, nullptr);
    const float* box = head->GetMeshFile()->GetBox();
    float distance = 0;
    for (int i = 0; i < 3; ++i) distance += (camera.position[i] - camera.lookAt[i]) * (camera.position[i] - camera.lookAt[i]);
    const float half = std::sqrt(distance) / 2.37f;
    EXPECT_LE(camera.lookAt[1] - half, box[1]) << "the chin in the frame";
    EXPECT_GE(camera.lookAt[1] + half, box[4]) << "the top of the head in the frame";
    EXPECT_GT(camera.lookAt[1] - half, box[4] * 0.5f) << "the hips below the frame";
  }
}
