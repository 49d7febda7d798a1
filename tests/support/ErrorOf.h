#pragma once
// The run-time error number a call fails with, 0 when it succeeds (header only: the library's tests
// use it without the program).

#include "RuntimeError.h"

namespace rt::test {

inline int ErrorOf(auto &&call)
{
    try {
        call();
    } catch (const rt::RuntimeError &e) {
        return e.number();
    }
    return 0;
}

} // namespace rt::test
