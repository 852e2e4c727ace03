#pragma once
// Stream files read through a caller's double buffer: while the reader takes
// one half, the other is loading. A file inside the current archive or on
// the device; at the end the stream rewinds and delivers zeros until its end
// flag is cleared. Handles are 0x10000 + record; 0 is none.
#include <cstdint>

constexpr int STREAMFILE_RECORDS = 4;
constexpr int STREAMFILE_HANDLE = 0x10000;
constexpr int STREAMFILE_READ = 16384; // the only read size

int StreamOpen(const char *name, void *buffer, int bufferSize); // 0 on failure
void StreamPrime(int handle, int wait);
void StreamSeek(int handle, int position);
int StreamRead(int handle, void *dest, int count, int wait); // bytes, or 0 when not ready
int StreamPoll(int handle);                                  // 1 while half 0 is loading
void StreamClose(int handle);
void StreamClearEndFlag(int handle);
int StreamAtEnd(int handle); // 1 once the end was reached (zeros are given), until cleared
// The record's read: non-zero while it runs (returned at once when wait is 0),
// 0 once it has finished (the loading halves are then ready).
int StreamWaitRead(int handle, int wait);
void StreamFileReset(); // every record free
