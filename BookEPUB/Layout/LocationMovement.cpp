#include "LocationMovement.h"

LocationMovement const LocationMovement::spreadBackward { Direction::backward, Magnitude::spread, 1 };
LocationMovement const LocationMovement::spreadForward { Direction::forward, Magnitude::spread, 1 };
LocationMovement const LocationMovement::chapterBackward { Direction::backward, Magnitude::chapter, 1 };
LocationMovement const LocationMovement::chapterForward { Direction::forward, Magnitude::chapter, 1 };
LocationMovement const LocationMovement::chapterStart { Direction::backward, Magnitude::chapter, 0 };
LocationMovement const LocationMovement::chapterEnd { Direction::forward, Magnitude::chapter, 0 };

std::string_view descriptionOf(LocationMovement::Direction direction)
{
    return direction == LocationMovement::Direction::forward ? "forward" : "backward";
}

std::string_view descriptionOf(LocationMovement::Magnitude magnitude)
{
    return magnitude == LocationMovement::Magnitude::spread ? "spread" : "chapter";
}

std::string LocationMovement::description() const
{
    return "<LocationMovement direction: " + std::string(descriptionOf(direction)) + " count: " + std::to_string(count)
        + " magnitude: " + std::string(descriptionOf(magnitude));
}
