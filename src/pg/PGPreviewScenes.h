#pragma once
// The interface's off-screen pictures drawn by the visual world's render
// manager: the entity preview's scene and the portrait manager's renderer.
// The menus install the preview's factory while they run; each game's
// visual world makes a portrait renderer.

#include <memory>

#include "gui/GUIEntityPreviewWidget.h"
#include "gui/GUIPortraitManager.h"

class CVisRenderManager;

class CPGPreviewScene final : public IGUIPreviewScene {
 public:
  CPGPreviewScene(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t kind);
  ~CPGPreviewScene() override;
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, CDspTexture* target) override;
  void SetClearColor(float red, float green, float blue, float alpha) override;
  void SetRendererKind(uint32_t kind) override;
  void ShowEntity(const SGdEntityRef& entity, uint32_t shown) override;
  void ShowFigureDescription(const GUIPreviewEquipment& equipment, uint16_t head, uint32_t female, float start,
                             uint32_t shown) override;
  void SetShown(uint32_t shown) override;
  void RotateNode(float axisX, float axisY, float axisZ, float radians) override;
  void SetFrozen(uint32_t frozen) override;
  void UpdateAnimations(float seconds) override;
  void Render() override;
  const CVisRenderManager& GetManager() const { return *m_manager; }

 private:
  std::unique_ptr<CVisRenderManager> m_manager;
};

class CPGPortraitRenderer final : public IGUIPortraitRenderer {
 public:
  CPGPortraitRenderer();
  ~CPGPortraitRenderer() override;
  void RenderEntityOnce(CDspTexture* target, CGdEntity& entity, int32_t x, int32_t y, int32_t width,
                        int32_t height) override;
  void RenderPortrait(CDspTexture* target, const SFigure& figure, int32_t x, int32_t y, int32_t width,
                      int32_t height) override;

 private:
  std::unique_ptr<CVisRenderManager> m_manager;
};

// Installs (and, with false, removes) the entity preview's scene factory.
void PGInstallPreviewScenes(bool on);
