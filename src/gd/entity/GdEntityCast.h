#pragma once
// Casts of entities in hot loops. Nearly every figure and building of a game
// is of that very class, so its type is compared first, sparing the general
// cast's search of the class tree; any other class takes the general cast,
// so the answer is always the general cast's.

#include <type_traits>
#include <typeinfo>

#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"

// TExact: the class compared first and asked for (any polymorphic class, a
// job too); const follows the pointer.
template <class TExact, class TEntity>
auto* GdAsExactFirst(TEntity* entity) {
  using Result = std::conditional_t<std::is_const_v<TEntity>, const TExact, TExact>;
  if (!entity) return static_cast<Result*>(nullptr);
  if (typeid(*entity) == typeid(TExact)) return static_cast<Result*>(entity);
  return dynamic_cast<Result*>(entity);
}

template <class TEntity>
auto* GdAsFigure(TEntity* entity) {
  return GdAsExactFirst<CGdFigure>(entity);
}

template <class TEntity>
auto* GdAsBuilding(TEntity* entity) {
  return GdAsExactFirst<CGdBuilding>(entity);
}

template <class TEntity>
auto* GdAsPositioned(TEntity* entity) {
  using Result = std::conditional_t<std::is_const_v<TEntity>, const CGdEntityPositioned, CGdEntityPositioned>;
  if (!entity) return static_cast<Result*>(nullptr);
  const std::type_info& type = typeid(*entity);
  if (type == typeid(CGdFigure) || type == typeid(CGdBuilding)) return static_cast<Result*>(entity);
  return dynamic_cast<Result*>(entity);
}
