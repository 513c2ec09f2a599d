#include "state/viewer_state.h"

ViewerState g_state;
