#pragma once
// The standard coroutine names, also where the library still keeps them in
// its experimental namespace (the web toolchain's libc++ 13).
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::co {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace eng::co
#else
#include <experimental/coroutine>
namespace eng::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace eng::co
#endif
