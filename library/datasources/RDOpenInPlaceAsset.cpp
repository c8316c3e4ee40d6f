#include "RDOpenInPlaceAsset.h"

std::shared_ptr<RDOpenInPlaceAsset> RDOpenInPlaceAsset::newBlankAsset()
{
    return std::shared_ptr<RDOpenInPlaceAsset>(new RDOpenInPlaceAsset);
}
