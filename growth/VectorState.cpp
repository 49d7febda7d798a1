#include "VectorState.h"

namespace growth {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// vzeroupper faults where the processor or the operating system does not keep the AVX registers; the
// compiler's check looks at both.
bool ProcessorKeepsAvxState() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

} // namespace

void ClearVectorUpperHalves() noexcept
{
    static const bool avx = ProcessorKeepsAvxState();
    if (avx)
        __asm__ volatile("vzeroupper" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7"
#if defined(__x86_64__)
                         , "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"
#endif
        );
}

#else

void ClearVectorUpperHalves() noexcept {}

#endif

} // namespace growth
