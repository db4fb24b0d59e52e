// Linked into a copy of the launcher by the Windows thread-failure test, with
// -Wl,--wrap=pthread_create: every thread creation fails, as it does when the system is out of
// resources. The MinGW build's thread library is static, so nothing can be preloaded as on Linux.
#include <cerrno>
#include <pthread.h>

extern "C" int __wrap_pthread_create( pthread_t*, const pthread_attr_t*, void* (*)(void*), void* )
{
    return EAGAIN;
}
