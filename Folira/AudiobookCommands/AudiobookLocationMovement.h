#pragma once

// A movement through an audiobook.
struct AudiobookLocationMovement {
    enum class Direction { backward, forward };
};
