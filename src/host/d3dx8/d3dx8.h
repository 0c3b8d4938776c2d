// The Direct3D 8 utility library as the game uses it: left-handed, row-vector math and the loading,
// conversion and saving of pictures through textures and surfaces.
#pragma once

#include "host/d3dx8/d3dx8_math.h"
#include "host/d3dx8/d3dx8_tex.h"
