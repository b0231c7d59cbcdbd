// What the tests read of their own process: open descriptors, resident memory and the heap.
#pragma once

// Counts the open file descriptors of the process.
int openDescriptorCount();
// The process's resident memory in kB.
long residentKilobytes();
// Bytes the process's heap has handed out and not had back.
long long heapBytesInUse();
