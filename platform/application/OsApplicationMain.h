#pragma once

// Runs the application: makes the application object (a registered subclass
// of OsApplication, or OsApplication itself when the name is null) and its
// delegate (null: none) by their registered class names, runs the main loop
// through launch, the command line's files and URLs, and termination, and
// returns the exit status. See OsApplicationHost.
int OsApplicationMain(int argc, char** argv, char const* applicationClassName, char const* delegateClassName);
