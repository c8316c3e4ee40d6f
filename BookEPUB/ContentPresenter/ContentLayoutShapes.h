#pragma once

class BookContentLayoutProviding;

// Two shapes of a content layout in which spread snapshots are not taken:
// two pages side by side on a portrait screen, and a single page on a
// landscape (or square) one. Read afresh on every call.
bool isPortrait2UP(BookContentLayoutProviding const&);
bool isLandscape1UP(BookContentLayoutProviding const&);
