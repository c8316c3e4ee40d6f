#pragma once

class OsMenuBuilder;

// The application's own groups at the end of the Help menu of the menu bar:
// narration issues; keyboard shortcuts; privacy, terms and support.
void customizeHelpMenu(OsMenuBuilder&);
