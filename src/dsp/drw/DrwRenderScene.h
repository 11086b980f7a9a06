#pragma once
// The scene a draw node belongs to (its owner context): the visual world
// that fills render lists. Light nodes register in its object index and the
// render list asks it for lights and fog-of-war visibility; those operations
// join this interface with the render list and the drawable nodes.

class IDrwRenderScene {
 public:
  virtual ~IDrwRenderScene() = default;
};
