// The most heap memory a piece of code holds at once, counted by the
// sanitizers' allocation hooks (every malloc, new and free of the process,
// libraries included). Without a sanitizer nothing is counted and
// PeakHeap::Available() is false.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVEL_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARVEL_HEAP_HOOKS 1
#endif
#endif

#ifdef TARVEL_HEAP_HOOKS
// The sanitizer runtime's interface (its header does not come with every compiler).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, std::size_t),
                                              void (*free_hook)(const volatile void *));
std::size_t __sanitizer_get_allocated_size(const volatile void *pointer);
}
#endif

class PeakHeap
{
public:
    static bool Available()
    {
#ifdef TARVEL_HEAP_HOOKS
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        return installed;
#else
        return false;
#endif
    }

    // Runs work and returns the most bytes it held at once beyond what was
    // held when it started.
    static std::int64_t Of(const std::function<void()> &work)
    {
        Available();
        live_ = 0;
        peak_ = 0;
        counting_ = true;
        work();
        counting_ = false;
        return peak_;
    }

private:
#ifdef TARVEL_HEAP_HOOKS
    static void OnMalloc(const volatile void *, std::size_t size)
    {
        if (!counting_)
            return;
        const std::int64_t now = live_ += std::int64_t(size);
        std::int64_t peak = peak_;
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
    }

    static void OnFree(const volatile void *pointer)
    {
        if (counting_ && pointer)
            live_ -= std::int64_t(__sanitizer_get_allocated_size(pointer));
    }
#endif

    static inline std::atomic<bool> counting_{false};
    static inline std::atomic<std::int64_t> live_{0};
    static inline std::atomic<std::int64_t> peak_{0};
};
