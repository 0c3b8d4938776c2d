// The model run time: files, meshes, poses, animation playback.
#pragma once

#include "host/granny/granny_anim.h"
#include "host/granny/granny_file.h"
#include "host/granny/granny_mesh.h"
#include "host/granny/granny_model.h"
