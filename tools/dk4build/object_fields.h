// Sets a scene object's stored fields from its source description.
#pragma once

#include "dk4build/build_context.h"

class SceneObject;

void SetObjectFields(BuildContext& ctx, SceneObject& object, const Json& source);
