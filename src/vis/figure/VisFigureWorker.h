#pragma once
// The visual of a worker: the tool for the good it collects in its right
// hand, the good it carries in its left, and the carrying variants of the
// move and idle animations.

#include <cstdint>

#include "vis/figure/VisFigure.h"

namespace visfigure {
inline constexpr const char* kGoodStone = "base\\gfx\\figures\\fraction_1\\good_human_worker_stone.drs";
inline constexpr const char* kGoodIron = "base\\gfx\\figures\\fraction_1\\good_human_worker_iron.drs";
inline constexpr const char* kGoodVerdin = "base\\gfx\\figures\\fraction_1\\good_human_worker_verdin.drs";
// Workers of this fraction never hold tools.
inline constexpr uint32_t kFractionWithoutTools = 9;
}  // namespace visfigure

class CVisFigureWorker : public CVisFigure {
 public:
  CVisFigureWorker(IDrwRenderScene* context, CGdFigure* figure);
  ~CVisFigureWorker() override;

  uint8_t PlayJob(uint32_t previousJob, uint32_t jobType) override;
  uint8_t StartMoveAnimation() override;
  uint8_t StartIdleAnimation() override;
  uint8_t StartMeleeAnimation() override;
  void OnGoodChanged(CGdFigure* figure) override;
  void OnCollectStarted(CGdFigure* figure, uint32_t good) override;
  void OnCollectEnded(CGdFigure* figure) override;

  // Detaches and deletes every tool node.
  void RemoveTools();
  CDrwNode* GetCarriedGoodNode() const { return m_carriedGood; }
  // The tool a collecting start gives for a good: 0 good 0 -> 1, goods 1
  // and 4 -> 2, good 5 -> 3; none (0) for others.
  static uint32_t ToolOfGood(uint32_t good);
  // The carried mesh of a good, "" for none.
  static const char* GoodMesh(uint32_t good);

 private:
  void DeleteCarriedGood();

  CDrwNode* m_carriedGood = nullptr;
};
