// A relative include hides the folder it reaches.
#include "../core/lub.h"
