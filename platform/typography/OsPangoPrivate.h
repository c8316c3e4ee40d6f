#pragma once

// Pango helpers for the platform's text code. Included by sources only.
#include "OsFont.h"

#include <pango/pango.h>

// This thread's context for measuring and drawing: 72 units per inch (a
// point is a unit), no hinting of metrics, so that text measures the same
// at every scale and draws where it was measured.
PangoContext* OsPangoContext();
// A description of the font (free with pango_font_description_free).
PangoFontDescription* OsPangoFontDescription(OsFont const&);
// Fonts registered at run time: contexts made before pick them up.
void OsPangoFontsChanged();
