#pragma once

// What the program tells the platform before it starts: its manifest (URL
// schemes, scene configuration), the classes the platform makes by name and
// the shipping values of its feature switches. Safe to call more than once.
void RDAppRegisterWithPlatform();
