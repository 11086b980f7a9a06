#pragma once
// Told after each step of loading a game, so that a load screen can advance.

class CGtLoadProgressListener {
 public:
  virtual ~CGtLoadProgressListener() = default;
  virtual void OnLoadProgress() {}
};
