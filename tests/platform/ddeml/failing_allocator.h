// Makes one allocation of this test program fail, as exhausted memory would.
#pragma once

namespace ddemltest {

// The next allocation with operator new throws std::bad_alloc; later ones work.
void failNextAllocation();

}  // namespace ddemltest
