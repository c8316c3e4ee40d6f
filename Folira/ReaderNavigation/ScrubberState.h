#pragma once

// What the scrubber is being dragged through, if anything.
enum class ScrubberState { page, chapter, idle };
