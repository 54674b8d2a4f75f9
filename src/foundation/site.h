#pragma once
// The site variant: the system parameter YK_YYGXH names the hospital whose small
// differences of behaviour the screens follow. The database stores the variant as
// the plain decimal code of the enumerator ("13"); "0", the default, is none of them.
#include "foundation/params.h"

#include <QString>

enum class Site {
    S1 = 1,
    S2 = 2,
    S4 = 4,
    S6 = 6,
    S8 = 8,
    S9 = 9,
    S10 = 10,
    S11 = 11,
    S12 = 12,
    S13 = 13,
    S15 = 15,
    S16 = 16,
    S17 = 17,
    S18 = 18,
    S19 = 19,
    S20 = 20,
    S21 = 21,
    S22 = 22,
    S23 = 23,
    S24 = 24,
};

// The code of the site as the parameter holds it.
inline QString SiteCode(Site site)
{
    return QString::number(static_cast<int>(site));
}

// True when this installation is that site.
inline bool IsSite(Site site)
{
    return ParamYK_YYGXH == SiteCode(site);
}
