#pragma once
// The pages the visual world adds to the developers' overlay: the visual
// main's counters, the sound layer's tracks and channels (only when the game
// has a sound system) and the placement preview object's place and box. Each
// page asks for its object when it is drawn, so an object made anew (a new
// preview) is the one it shows and a missing one draws nothing.

class CDebugMain;
class CVisMain;

// The visual main must outlive the overlay's pages.
void DebugAddVisualWorldPages(CDebugMain& overlay, CVisMain& vis);
