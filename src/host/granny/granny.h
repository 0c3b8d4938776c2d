// The model run time: files, meshes, poses, animation playback, the camera and the system clock.
#pragma once

#include "host/granny/camera.h"
#include "host/granny/clock.h"
#include "host/granny/granny_anim.h"
#include "host/granny/granny_file.h"
#include "host/granny/granny_mesh.h"
#include "host/granny/granny_model.h"
