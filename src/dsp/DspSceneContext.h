#pragma once
// What the visual main lends every draw through the draw parameters: the
// images the effect materials sample (reflection, environment, screen, fog,
// scene depth). A draw without it draws no effect material; a missing image
// leaves its sampler unbound.

class CDspTexture;
class CDspView;
class CTrnMain;

struct SVisSceneContext {
  float reflectionScaleX = 1.0f;
  float reflectionScaleY = 1.0f;
  CDspTexture* reflection = nullptr;
  CDspTexture* environmentCube = nullptr;
  CDspTexture* screen = nullptr;  // the scene drawn so far, with mip levels
  CDspTexture* fogCube = nullptr;
  CDspTexture* sceneDepth = nullptr;
  // The view that drew the scene depth: its depth plane and depth scale.
  CDspView* depthView = nullptr;
  float depthPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float depthScale = 1.0f;
  CTrnMain* terrain = nullptr;  // null without terrain
  // The terrain's sun-shadow map and its record (grid x and z times
  // xy of the first plus xy of the second give its coordinates), so that
  // materials below the terrain read them without including it.
  CDspTexture* terrainShadowMap = nullptr;
  float terrainShadowRecord[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
};
