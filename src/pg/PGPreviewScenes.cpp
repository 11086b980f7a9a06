/*
 * Passes the interface's preview and portrait calls on to a CVisRenderManager, adding the local
 * player's colour where a figure is described. Each scene or portrait renderer creates its own
 * manager and owns it until it is destroyed. PGInstallPreviewScenes registers the factory through
 * which the interface gets its preview scenes.
 */
#include "pg/PGPreviewScenes.h"

#include "vis/main/VisRenderManager.h"

namespace {

// Portraits render into cells of the button renderer's scene.
constexpr uint32_t kPortraitRendererKind = 1;

}  // namespace

CPGPreviewScene::CPGPreviewScene(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t kind)
    : m_manager(std::make_unique<CVisRenderManager>(x, y, width, height, kind)) {}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete
// CVisRenderManager, which the header only forward-declares.
CPGPreviewScene::~CPGPreviewScene() = default;

void CPGPreviewScene::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, CDspTexture* target) {
  m_manager->SetViewport(x, y, width, height, target);
}

void CPGPreviewScene::SetClearColor(float red, float green, float blue, float alpha) {
  m_manager->SetClearColor(red, green, blue, alpha);
}

void CPGPreviewScene::SetRendererKind(uint32_t kind) { m_manager->SetRendererKind(kind); }

void CPGPreviewScene::ShowEntity(const SGdEntityRef& entity, uint32_t shown) {
  m_manager->ShowEntity(entity, 1);
  m_manager->SetShown(shown);
}

void CPGPreviewScene::ShowFigureDescription(const GUIPreviewEquipment& equipment, uint16_t head, uint32_t female,
                                            float start, uint32_t shown) {
  // Race, avatar and hero position keep their defaults here, while RenderPortrait fills them in
  // and leaves start alone. The colour is the local player's in both.
  SVisFigureDescription description;
  description.equipment = equipment;
  description.head = head;
  description.female = female;
  description.color = VisLocalPlayerColor();
  description.start = start;
  m_manager->ShowFigureDescription(description);
  m_manager->SetShown(shown);
}

void CPGPreviewScene::SetShown(uint32_t shown) { m_manager->SetShown(shown); }

void CPGPreviewScene::RotateNode(float axisX, float axisY, float axisZ, float radians) {
  m_manager->RotateNode(CGeoVector3(axisX, axisY, axisZ), radians);
}

void CPGPreviewScene::SetFrozen(uint32_t frozen) { m_manager->SetFrozen(frozen); }

void CPGPreviewScene::UpdateAnimations(float seconds) { m_manager->UpdateAnimations(seconds); }

void CPGPreviewScene::Render() { m_manager->Render(); }

CPGPortraitRenderer::CPGPortraitRenderer()
    : m_manager(std::make_unique<CVisRenderManager>(0, 0, 128, 128, kPortraitRendererKind)) {}

CPGPortraitRenderer::~CPGPortraitRenderer() = default;

void CPGPortraitRenderer::RenderEntityOnce(CDspTexture* target, CGdEntity& entity, int32_t x, int32_t y,
                                           int32_t width, int32_t height) {
  // The manager is created with 128 by 128, but each call brings its own target and rectangle.
  m_manager->RenderEntityOnce(target, entity, x, y, width, height);
}

void CPGPortraitRenderer::RenderPortrait(CDspTexture* target, const SFigure& figure, int32_t x, int32_t y,
                                         int32_t width, int32_t height) {
  SVisFigureDescription description;
  description.race = figure.race;
  description.female = figure.female;
  description.avatar = figure.avatar;
  description.heroPosition = figure.heroPosition;
  description.head = figure.head;
  description.color = VisLocalPlayerColor();
  description.equipment = figure.equipment;
  m_manager->RenderPortrait(target, description, x, y, width, height);
}

void PGInstallPreviewScenes(bool on) {
  if (!on) {
    // A null factory stands for none installed; scenes already handed out belong to whoever holds
    // their pointer.
    GUISetPreviewSceneFactory(nullptr);
    return;
  }
  // The lambda captures nothing, so it depends on no object's lifetime while it is installed. Each
  // call hands over a new scene that the caller owns.
  GUISetPreviewSceneFactory([](int32_t x, int32_t y, int32_t width, int32_t height, uint32_t kind) {
    return std::unique_ptr<IGUIPreviewScene>(std::make_unique<CPGPreviewScene>(x, y, width, height, kind));
  });
}
