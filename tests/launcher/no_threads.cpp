// Preloaded into the launcher by the thread-failure test: every thread creation fails, as it
// does when the system is out of resources.
#include <cerrno>
#include <pthread.h>

extern "C" int pthread_create( pthread_t*, const pthread_attr_t*, void* (*)(void*), void* )
{
    return EAGAIN;
}
