#pragma once
// The thin console layer under native files: open modes become the console
// file service's flags, and calls go to the service.
int ZoFileOpenPs2(const char *path, int mode); // descriptor, or negative
int ZoFileClosePs2(int descriptor);
int ZoFileWritePs2(int descriptor, const void *src, int count);
int ZoFileSeekPs2(int descriptor, int offset, int origin);
