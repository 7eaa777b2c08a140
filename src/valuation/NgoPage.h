#pragma once
// The seventeen pages of the valuation wizard, in the order of its tabs.

enum class TNgoPage {
    Start,
    Nrd,
    Km1,
    Km2,
    Km3,
    Kcp,
    Kmc1,
    KmcI,
    KmcH,
    KmcN,
    Kls,
    OcRa,
    Psr,
    Agro,
    Kni,
    Map,
    End,
};
constexpr int kNgoPageCount = 17;
