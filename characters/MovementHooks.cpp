// No path finder is ever made here, so there is none to free.
#include "characters/Character.h"

void PathGridDeleter::operator()(PathGrid*) const {}
