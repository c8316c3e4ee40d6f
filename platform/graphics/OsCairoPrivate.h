#pragma once

// Cairo helpers shared by the drawing code of the platform. Included by
// sources only: cairo stays out of public headers.
#include "OsColor.h"
#include "OsImage.h"

#include <cairo.h>

#include <memory>

// A surface over the bitmap's own pixels (read only; keep the bitmap alive).
cairo_surface_t* OsCairoSurfaceForBitmap(OsBitmap const&);
// A copy of an image surface's pixels.
std::shared_ptr<OsBitmap> OsBitmapFromSurface(cairo_surface_t*);
void OsCairoSetSourceColor(cairo_t*, OsColor const&, double alpha = 1);
// Sets the transform that maps the stored pixels of the image onto rect
// (in the current user space), honouring the image's orientation.
void OsCairoTransformForImage(cairo_t*, OsImage const&, double x, double y, double width, double height);
// Three box blurs in a row (close to a Gaussian of the radius), in place,
// over an image surface of format ARGB32.
void OsCairoBlurSurface(cairo_surface_t*, double radius);
// Multiplies the saturation of an ARGB32 image surface.
void OsCairoSaturateSurface(cairo_surface_t*, double factor);

#include "OsGraphicsContext.h"
// The cairo operator of a blend mode (plus-darker has none: OVER).
cairo_operator_t OsCairoOperatorForBlendMode(OsBlendMode);
// Draws the image into the rect of the current user space, tinted when it
// draws as a template, stretched around its cap insets.
void OsCairoDrawImage(cairo_t*, OsImage const&, OsRect const&, std::optional<OsColor> const& tint, double alpha = 1);
