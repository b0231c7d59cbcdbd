// What the tests read of their own process: open descriptors and resident memory.
#pragma once

// Counts the open file descriptors of the process.
int openDescriptorCount();
// The process's resident memory in kB.
long residentKilobytes();
