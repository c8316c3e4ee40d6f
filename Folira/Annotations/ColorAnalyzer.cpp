#include "ColorAnalyzer.h"

#include "RDImageColorAnalyzer.h"

double ColorAnalyzer::colorLuminance(OsColor const& color) const
{
    return RDImageColorAnalyzer::colorLuminance(color);
}

bool ColorAnalyzer::isDarkColor(OsColor const& color) const
{
    return RDImageColorAnalyzer::isDarkColor(color);
}
