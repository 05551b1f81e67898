#pragma once
// The IM manager's pictures on Qt live with the IM manager (its default
// picture code); the screens include them by this name too.
#include "im/platform/QtImGraphics.h"
