#pragma once

#include "data/Session.h"

#include <functional>
#include <gtest/gtest.h>

namespace vorn::test {

// The error `action` raises (a test failure when it raises none).
inline ESessionError ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ESessionError& e) {
        return e;
    }
    ADD_FAILURE() << "no error";
    return ESessionError({}, 0);
}

} // namespace vorn::test
