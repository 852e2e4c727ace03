#pragma once
// The editor's lists and fixed stack: the framework's templates.
#include <cstdint>

#include "gameapi/support/ListTemplate.h"
#include "zoerror.h"
