// A test seam for memory that cannot be had: while a RefuseAllocationsAbove lives, every
// operator new of more than its size fails, in the whole process and on every thread, as it
// fails when the system has no memory to give (std::bad_alloc; null from the nothrow forms).
// So an allocation fails where the code under test really makes it, whichever it is. The test
// programs that link support/RefuseAllocations.cpp have it: that file replaces the global
// operator new and delete (the C library's malloc is left as it is).
#pragma once

#include <cstddef>

namespace tlv::test {

class RefuseAllocationsAbove {
public:
    explicit RefuseAllocationsAbove(std::size_t bytes);
    ~RefuseAllocationsAbove();  // every size can be had again
    RefuseAllocationsAbove(const RefuseAllocationsAbove&) = delete;
    RefuseAllocationsAbove& operator=(const RefuseAllocationsAbove&) = delete;

    // How many allocations were refused since this object was made.
    std::size_t Refused() const;

private:
    std::size_t refusedBefore_;
};

}  // namespace tlv::test
