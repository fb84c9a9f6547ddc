#pragma once
// Included first in every file of a strict POSIX build (QOR_STRICT_POSIX).
// The build asks glibc for POSIX 2008 and X/Open 7 alone, so that a call of
// ours that another POSIX system lacks fails to compile here, as it would
// there. libstdc++ 12, configured for GNU, still calls five GNU functions
// from its own headers (<mutex>, <condition_variable>, <shared_mutex> and
// the atomic waits); they are declared here as glibc declares them, and
// nothing else.

#ifdef __cplusplus
#include <pthread.h>
#include <time.h>

extern "C" {
int pthread_cond_clockwait(pthread_cond_t* __restrict cond, pthread_mutex_t* __restrict mutex, clockid_t clock,
                           const struct timespec* __restrict abstime);
int pthread_mutex_clocklock(pthread_mutex_t* __restrict mutex, clockid_t clock,
                            const struct timespec* __restrict abstime) noexcept;
int pthread_rwlock_clockrdlock(pthread_rwlock_t* __restrict rwlock, clockid_t clock,
                               const struct timespec* __restrict abstime) noexcept;
int pthread_rwlock_clockwrlock(pthread_rwlock_t* __restrict rwlock, clockid_t clock,
                               const struct timespec* __restrict abstime) noexcept;
long syscall(long number, ...) noexcept;
}
#endif
