#pragma once

// Lock rules written where clang's thread-safety analysis (-Wthread-safety)
// checks them: which mutex guards a field, which a function expects held or
// free, what a function takes or lets go. Other compilers see nothing.
#if defined(__clang__)
#define KAVRIN_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KAVRIN_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(name) KAVRIN_THREAD_ANNOTATION(capability(name))
#define SCOPED_CAPABILITY KAVRIN_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(mutex) KAVRIN_THREAD_ANNOTATION(guarded_by(mutex))
#define REQUIRES(...) KAVRIN_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) KAVRIN_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) KAVRIN_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) KAVRIN_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
