#pragma once
// The identifiers of the coefficients and a value for each of them; their descriptors are in
// valuation/Coefficients.h.
#include <array>
#include <cstddef>

// In the order of the valuation block of the exchange file (Кцп, which the file does not hold, after
// Км3 as in the formula; the three values of the valuation district; the natural-agricultural district).
enum class TCoefficient {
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
    District, // the number of the valuation district
    Km4,
    Klk,
    Psr, // the natural-agricultural district (ПСГ р-н): its row gives Кпсгр and the agro group's scores
    Count // not a coefficient: how many there are
};
constexpr int kCoefficientCount = static_cast<int>(TCoefficient::Count);

// One T for every coefficient, reached by its identifier.
template <typename T> struct TByCoefficient {
    std::array<T, kCoefficientCount> Items{};

    T& operator[](TCoefficient id) { return Items[static_cast<std::size_t>(id)]; }
    const T& operator[](TCoefficient id) const { return Items[static_cast<std::size_t>(id)]; }
    bool operator==(const TByCoefficient&) const = default;
};
