#include "BookType.h"

std::string_view descriptionOf(BookType type)
{
    switch (type) {
    case BookType::reflowable:
        return "reflowable";
    case BookType::fixedLayout:
        return "fixed";
    case BookType::pdf:
        return "pdf";
    case BookType::rmt:
        return "rmt";
    }
    return "reflowable";
}
