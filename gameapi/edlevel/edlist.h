#pragma once
// The editor's lists and fixed stack: the framework's templates.
#include <cstdint>

#include "gameapi/gamelib/ListTemplate.h"
#include "zoerror.h"
