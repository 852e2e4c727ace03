/*
 * Reports an insertion into a full ZoSet, outside the template.
 */
#include "gameapi/KovoSDK/Toolkit/ZoSet.h"

#include "zoerror.h"

void ZoSetOverflow() {
    ZO_ERROR("Set Overflow");
}
