#pragma once
// Hands the material factory the stream constructors of the effect
// materials. The display start calls it once the display main exists; it
// may be called again (the same creators are set).

void MtlRegisterMaterials();
