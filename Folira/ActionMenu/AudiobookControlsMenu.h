#pragma once

#include "OsMenu.h"

#include <memory>

// The main menu's "Controls" menu: playback, volume, speed, sleep timer,
// chapter moves and Back, each command sent up the responder chain to
// whichever responder performs it. Built anew on each call and inserted
// after the View menu.
void insertAudiobookControlsMenu(OsMenuBuilder& builder, OsMenuIdentifier const& identifier);
// The menu alone.
std::shared_ptr<OsMenu> makeAudiobookControlsMenu(OsMenuIdentifier const& identifier);
