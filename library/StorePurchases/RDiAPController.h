#pragma once

#include <atomic>

// Handling of the accessory playback-queue commands (play a book from an
// accessory), set up once per process at launch.
class RDiAPController {
public:
    static void setup();
    static bool isSetUp();
    static int64_t setupCount();
};
