// What the program needs beside the image pool while it shows a photo and runs OK, measured
// (MemoryRoom.cpp tells how). The start keeps it free, refusing the largest photo while it
// cannot be had; the OK run starts no more render workers than the memory then left allows.
#pragma once

#include <cstdint>
#include <functional>

// The room the start keeps beside an image pool of `poolBytes`: for showing its photo and for
// an OK run with one render worker.
uint64_t RoomBesideThePool(uint64_t poolBytes);

// The render workers the OK run starts: at most `cores`, at least one (the start kept room
// for it), and no more than `reserve` (whether so many more bytes can be had now) finds
// room for beside the save's threads and the largest photo's own run (its decode beside
// the pool of `poolBytes`, its buffers at 1/8).
int WorkersTheMemoryAllows(int cores, uint64_t poolBytes, const std::function<bool(uint64_t bytes)>& reserve);
