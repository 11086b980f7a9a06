#pragma once
// The developers' debug overlay of the running game as the in-game interface
// works it: the debug keys show it, page through it and step its values. The
// layer that builds the game screen makes it with the visual world (the
// visual world's door hands it out); the interface includes nothing of it.

#include <cstdint>
#include <functional>
#include <string>

class IGUIDebugOverlay {
 public:
  virtual ~IGUIDebugOverlay() = default;
  // Z: drawn over the world after the scene, or no longer.
  virtual void ToggleShown() = 0;
  virtual bool IsShown() const = 0;
  virtual void SetTextOffset(float x, float y) = 0;
  virtual void NextPage() = 0;
  virtual void PreviousPage() = 0;
  virtual void NextValue() = 0;
  virtual void PreviousValue() = 0;
  virtual void CycleColour() = 0;
  // The Script Main page on the named machine (the console's "ShowScript").
  virtual void ShowScript(const std::string& name) = 0;
  // A page of text, asked for each time the page is drawn; its id (0: none
  // added) removes it again.
  virtual uint32_t AddTextPage(std::function<std::string()> text) = 0;
  virtual void RemovePage(uint32_t id) = 0;
};
