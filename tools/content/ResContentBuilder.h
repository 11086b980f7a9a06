#pragma once
// The writers live in tools/resbuild, shared with the tools that stage game folders.
#include "resbuild/ResContentBuilder.h"
