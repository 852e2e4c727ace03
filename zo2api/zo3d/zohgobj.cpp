// Hierarchical objects: reading ".ghg" images, copies, release and queries.
#include "zohgobj.h"
