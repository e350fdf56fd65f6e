// Must not build: ListService is below search and does not link it.
#include "search/search.h"

int LayeringProbeForbidden() { return 0; }
