// Stand-ins for services that other parts of the game provide; each goes once the real one exists.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "app/settings.h"
#include "script/condition.h"
