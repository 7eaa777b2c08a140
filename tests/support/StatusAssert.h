#pragma once
// A failed operation's own reason in the test's failure message:
// ASSERT_TRUE(Succeeded(module.OpenPlotDatabase())).
#include "common/Result.h"

#include <gtest/gtest.h>

inline ::testing::AssertionResult Succeeded(const TStatus& status) {
    if (status) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << status.Error().toStdString();
}

template <typename T>::testing::AssertionResult Succeeded(const TResult<T>& result) {
    return Succeeded(result.Status());
}
