#pragma once

#include "OsColor.h"

// The application's key colour: the one brand tint of buttons, links and
// selections.
OsColor hx_foliraKeyColor();
// The brand orange of purchase and pre-order controls.
OsColor hx_foliraOrange();
