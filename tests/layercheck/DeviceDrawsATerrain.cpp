// Not compiled: the layer check's fixture, a device source that reaches for
// the terrain's shader families. The check must refuse it.
#include "platform/display/IDspDirect3D9.h"
#include "trn/shaders/ShaderFamilies.h"
