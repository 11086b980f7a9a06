#pragma once
// Stand-ins for the terrain main object's tests: a display that writes down
// what the main object asks of it (and can lend a shadow map), and a render
// scene over a terrain with the lighting records a frame has: a directional
// light block (towards the sun, two colours, a third) and a sky of one colour.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "trn/TrnCombinationTable.h"
#include "trn/TrnMainDisplay.h"
#include "trn/TrnRenderScene.h"
#include "trn/TrnSector.h"

class CTestTrnDisplay final : public ITrnMainDisplay {
 public:
  explicit CTestTrnDisplay(std::vector<std::string>& journal) : m_journal(journal) {}
  void SetCellSize(float x, float z) override { Note("cell " + std::to_string(x) + " " + std::to_string(z)); }
  void SetMapSize(float w, float h) override { Note("map " + std::to_string(int(w)) + "x" + std::to_string(int(h))); }
  void SetTextureCount(uint32_t index, uint32_t cells) override {
    if (cells) Note("count " + std::to_string(index) + "=" + std::to_string(cells));
  }
  void SortCombinations() override { Note("sort"); }
  const CTrnCombinationTable& GetCombinations() const override { return m_table; }
  void UpdateRegion(const STrnCellRect& r) override {
    Note("update " + std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," +
         std::to_string(r.y1));
  }
  void SetNearSectorDistance(float metres) override { Note("near " + std::to_string(int(metres))); }
  void SetAtmosphere(const float (&terms)[kAtmosphereFloats]) override { std::copy(terms, terms + 12, m_atmosphere); }
  const float* GetAtmosphere() const override { return m_atmosphere; }
  void Prepare(const std::vector<CTrnSector*>& sectors, float) override {
    Note("prepare " + std::to_string(sectors.size()));
  }
  void SetWireframe(bool on) override { m_wireframe = on; }
  void DrawColor(CDspView&, CDspTexture*, const STrnDrawSettings&) override {
    Note(m_wireframe ? "color wire" : "color solid");
  }
  void DrawDepth(CDspView&, CDspTexture*, const STrnDrawSettings&) override { Note("depth"); }
  const uint32_t* GetStatistics() const override { return m_statistics; }
  void SetCoverageFade(float) override { Note("fade"); }
  void DrawLightMap(const SVisSceneContext*, const SVisWorldRecord*) override { Note("lightmap"); }
  CTrnShadowMap* GetShadowMap() override { return shadow; }
  CTrnLodCache* GetLodCache() override { return nullptr; }
  ITrnCoverageTexture* GetCoverageTexture() override { return nullptr; }
  ITrnSunShadowTarget* GetSunShadowTarget() override { return nullptr; }

  CTrnShadowMap* shadow = nullptr;
  uint32_t m_statistics[kStatistics] = {10, 11, 12, 13, 14, 15, 16};

 private:
  void Note(const std::string& line) { m_journal.push_back(line); }
  std::vector<std::string>& m_journal;
  CTrnCombinationTable m_table;
  float m_atmosphere[12] = {};
  bool m_wireframe = false;
};

class CTestTrnScene : public CTrnRenderScene {
 public:
  // The sun up and to the side, colours (0.8, 0.7, 0.6) and (0.2, 0.2, 0.3),
  // the third (0.1, 0.1, 0.1); the sky a pale blue.
  explicit CTestTrnScene(CTrnMain* terrain) : CTrnRenderScene(terrain) {}
  const float* GetDirectionalLights() const override { return lights; }
  bool HasSky() const override { return true; }
  SDrwSkyLightSet GetSkyLightSet() const override { return {1, 1.0f, 1.0f, 1.0f}; }
  void GetSkyLightColours(const CGeoVector3&, float (&tint)[3], float (&second)[3]) const override {
    std::copy(skyColour, skyColour + 3, tint);
    std::fill(second, second + 3, 0.0f);
  }

  float lights[12] = {0.6f, 0.8f, 0.0f, 0.8f, 0.7f, 0.6f, 0.2f, 0.2f, 0.3f, 0.1f, 0.1f, 0.1f};
  float skyColour[3] = {0.5f, 0.6f, 0.9f};
};
