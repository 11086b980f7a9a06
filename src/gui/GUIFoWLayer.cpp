/*
 * Draws the minimap's fog by building one blended material without a texture up front and handing
 * it to the visual world to fill in each time the widget's texture is asked for.
 */
#include "gui/GUIFoWLayer.h"

#include "dsp/DspStdMaterials.h"
#include "gui/GUIVisualWorld.h"

CGUIFoWLayer::CGUIFoWLayer(const SUIRect& rect, IGUIVisualWorld* world, float mapWidth, float mapHeight,
                           CUIWidget* parent)
    : CUIWidget(kName, u"", rect, parent), m_world(world), m_mapWidth(mapWidth), m_mapHeight(mapHeight) {
  SetVisible(1);
  SetBackgroundColor(0xFFFFFFFF);
  // The whole widget: presses and drags on the fog reach the map widget.
  AddInactiveArea({0, 0, rect.Width(), rect.Height()});
  m_material = std::make_unique<CDspTexturedMaterial>(static_cast<CDspTexture*>(nullptr));
  m_material->SetBlendMode(kBlend);
  m_material->priorities[0] = kPriority;
  m_material->block.noDepthTest = 1;
  m_material->block.disableDepthWrite = 0;
  m_material->block.useVertexColor = 0;
  m_material->block.displayMode = kMode;
  m_material->block.factor = 0.0f;
}

CGUIFoWLayer::~CGUIFoWLayer() = default;

// The layer keeps ownership of the returned material, so the pointer is valid only while the layer
// lives.
CDspMaterial* CGUIFoWLayer::GetTexture(SUIRect& textureRect, SUIRect& sourceRect) {
  textureRect = {0, 0, 1, 1};
  sourceRect = {0, 0, m_mapWidth, m_mapHeight};
  if (m_world) m_world->ApplyFogOfWar(*m_material);
  return m_material.get();
}
