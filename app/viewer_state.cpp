#include "app/viewer_state.h"

ViewerState g_state;
