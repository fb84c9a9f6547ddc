#pragma once
// UndefinedBehaviorSanitizer's vptr check (on in the asan preset) probes the
// memory of an object through a pipe before it trusts its type; with no
// descriptor free, the probe fails and every exception's what() is reported
// as a call on an invalid object. The tests that run code with no free
// descriptor skip there: QOR_NEEDS_FREE_DESCRIPTORS says so. The release and
// ThreadSanitizer builds still run them.

#if defined(__SANITIZE_ADDRESS__)
#define QOR_NEEDS_FREE_DESCRIPTORS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_NEEDS_FREE_DESCRIPTORS 1
#endif
#endif
