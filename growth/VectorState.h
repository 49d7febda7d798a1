#pragma once
// The state of the vector registers a model operation starts in.
//
// On x86 processors with AVX, code that leaves the upper halves of the 256-bit registers set (a 256-bit
// instruction with no vzeroupper after it) makes every later 128-bit instruction pay for that state until a
// vzeroupper runs: the model, compiled for SSE, then runs several times slower, with the same results. What
// ran before a call is the caller's affair (its libraries, the C library's routines chosen for the
// processor), so each operation of the library starts by clearing those halves.

namespace growth {

// Clears the upper halves of the vector registers where the processor has them; does nothing elsewhere.
// Values the compiler holds in the lower halves are kept.
void ClearVectorUpperHalves() noexcept;

} // namespace growth
