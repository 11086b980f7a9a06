/*
 * Fills the plugin table with the grid factory and, by follower kind, the functions that build a
 * follower fresh or from a saved stream. The templates wrap constructors with different parameters
 * in uniform function signatures, so one table can hold them all. PathRegisterPlugins must run
 * before the table is used.
 */
#include "path/PathPlugins.h"

#include "gd/GdPlugins.h"
#include "path/GdPathFollowerFlyto.h"
#include "path/GdPathFollowerGoto.h"
#include "path/GdPathFollowerGotoRange.h"
#include "path/GdPathFollowerSwap.h"
#include "path/GdPathGrid.h"

namespace {
// For followers whose constructor takes no range: the caller's range is dropped and has no effect.
template <class TFollower>
IGdPathFollower* Create(CGdFigure* figure, const CGdTarget& target, const SGdRange& /*range*/) {
  return new TFollower(figure, target);
}
template <class TFollower>
IGdPathFollower* CreateRange(CGdFigure* figure, const CGdTarget& target, const SGdRange& range) {
  // Nothing here keeps the pointer, so ownership passes to the caller.
  return new TFollower(figure, target, range);
}
// The constructor reads the follower from the stream; mode is ignored and cannot alter the
// reading.
template <class TFollower>
IGdPathFollower* Load(CGdFigure* figure, CBaseStreamInputSeekable& in, uint32_t /*mode*/) {
  return new TFollower(figure, in);
}
}  // namespace

void PathRegisterPlugins(SGdPlugins& plugins) {
  plugins.createPathGrid = &PathCreateGrid;
  // A reference, so the registrations below fill the caller's table and not a copy.
  CGdJobFactory::FollowerTable& t = plugins.pathFollowers;
  // Both slots must name the same class: a mixed pair would still compile, yet loading would build
  // a different follower from the one created.
  CGdJobFactory::RegisterFollower(t, kGdPathFollowerGoto,
                                  {&Create<CGdPathFollowerGoto>, &Load<CGdPathFollowerGoto>});
  CGdJobFactory::RegisterFollower(t, kGdPathFollowerGotoSimple,
                                  {&Create<CGdPathFollowerGotoSimple>, &Load<CGdPathFollowerGotoSimple>});
  // Range kinds differ only in the create slot; on load no range is passed in, just the figure and
  // the stream.
  CGdJobFactory::RegisterFollower(
      t, kGdPathFollowerGotoRangeResource,
      {&CreateRange<CGdPathFollowerGotoRangeResource>, &Load<CGdPathFollowerGotoRangeResource>});
  CGdJobFactory::RegisterFollower(
      t, kGdPathFollowerGotoRangeMelee,
      {&CreateRange<CGdPathFollowerGotoRangeMelee>, &Load<CGdPathFollowerGotoRangeMelee>});
  CGdJobFactory::RegisterFollower(
      t, kGdPathFollowerGotoRangeRange,
      {&CreateRange<CGdPathFollowerGotoRangeRange>, &Load<CGdPathFollowerGotoRangeRange>});
  CGdJobFactory::RegisterFollower(
      t, kGdPathFollowerGotoRangeOther,
      {&CreateRange<CGdPathFollowerGotoRangeOther>, &Load<CGdPathFollowerGotoRangeOther>});
  CGdJobFactory::RegisterFollower(t, kGdPathFollowerFlyto,
                                  {&Create<CGdPathFollowerFlyto>, &Load<CGdPathFollowerFlyto>});
  CGdJobFactory::RegisterFollower(t, kGdPathFollowerFlytoSimple,
                                  {&Create<CGdPathFollowerFlytoSimple>, &Load<CGdPathFollowerFlytoSimple>});
  CGdJobFactory::RegisterFollower(
      t, kGdPathFollowerFlytoRangeMelee,
      {&CreateRange<CGdPathFollowerFlytoRangeMelee>, &Load<CGdPathFollowerFlytoRangeMelee>});
  CGdJobFactory::RegisterFollower(
      t, kGdPathFollowerFlytoRangeRange,
      {&CreateRange<CGdPathFollowerFlytoRangeRange>, &Load<CGdPathFollowerFlytoRangeRange>});
  CGdJobFactory::RegisterFollower(
      t, kGdPathFollowerFlytoRangeOther,
      {&CreateRange<CGdPathFollowerFlytoRangeOther>, &Load<CGdPathFollowerFlytoRangeOther>});
  CGdJobFactory::RegisterFollower(t, kGdPathFollowerSwap,
                                  {&Create<CGdPathFollowerSwap>, &Load<CGdPathFollowerSwap>});
  // Step-aside walks are read from savegames only.
  CGdJobFactory::RegisterFollower(t, kGdPathFollowerStepAside, {nullptr, &Load<CGdPathFollowerStepAside>});
}
