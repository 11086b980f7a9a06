#pragma once
// The fog of war over the minimap: a widget over the map area whose quad is
// drawn with the visual world's fog texture, brought up to date every time
// it is drawn. It takes no mouse input, so presses reach the map below; its
// visibility is the minimap's fog switch.

#include <memory>

#include "ui/UIWidget.h"

class CDspTexturedMaterial;
class IGUIVisualWorld;

class CGUIFoWLayer : public CUIWidget {
 public:
  static constexpr const char* kName = "gui_fow_layer_widget";
  static constexpr uint32_t kBlend = 776;
  static constexpr uint32_t kPriority = 5120;
  static constexpr uint32_t kMode = 5;

  // `world` may be null: the quad then draws without a fog texture.
  CGUIFoWLayer(const SUIRect& rect, IGUIVisualWorld* world, float mapWidth, float mapHeight, CUIWidget* parent);
  ~CGUIFoWLayer() override;

  void Update() override { CUIWidget::Update(); }
  int32_t GetDepth() const override { return m_depth; }
  CDspMaterial* GetTexture(SUIRect& textureRect, SUIRect& sourceRect) override;
  void SetDepth(int32_t depth) { m_depth = depth; }
  CDspTexturedMaterial& GetMaterial() const { return *m_material; }

 private:
  std::unique_ptr<CDspTexturedMaterial> m_material;
  IGUIVisualWorld* m_world;
  float m_mapWidth;
  float m_mapHeight;
  int32_t m_depth = 0;
};
