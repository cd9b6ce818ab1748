// Makes one allocation of this test program fail, as exhausted memory would.
#pragma once

namespace ddemltest {

// The next allocation with operator new (any form) fails: the throwing forms
// throw std::bad_alloc, the nothrow forms return nothing. Later ones work.
void failNextAllocation();

}  // namespace ddemltest
