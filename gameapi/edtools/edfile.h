#pragma once
// The editors' file I/O: one file open at a time on the file system
// (device 1, optionally an entry of a loaded pack when reading) or the
// memory card (device 2, port 0, slot 0), every byte through one 4096-byte
// buffer, values back to back in little-endian order. Users select the
// device (and pack) again before each open: a close puts both back.
#include <cstdint>

struct ZoFilePak;

constexpr int EDFILE_BUFFER_SIZE = 4096;
constexpr int EDFILE_DEVICE_NONE = 0, EDFILE_DEVICE_FILE = 1, EDFILE_DEVICE_CARD = 2;

void edfileReset(); // closed, device 0, no pack, no error

void edfileSetDevice(int device);
void edfileSetPak(const ZoFilePak *pak); // for the next read-open; null: none
// 1 open, else 0 (also while a file is open). A file opened for writing is
// an engine save: the file of that name stays as it was until the close.
int edfileOpen(const char *name, int write);
// Flushes and closes: 1 when a file was closed and, for a write, the new
// contents replaced the old file; 0 when none was open or the save failed
// (the old file is then as it was).
int edfileClose();

// The writers return 1, or 0 once a write of the open file has fallen short.
int edfileWrite(const void *source, int size);
int edfileWriteFloat(float value);
int edfileWriteInt(int32_t value);
int edfileWriteUInt(uint32_t value);
int edfileWriteShort(int16_t value);
int edfileWriteUShort(uint16_t value);
int edfileWriteByte(int8_t value);
int edfileWriteUByte(uint8_t value);
int edfileWriteVector(const float *xyz);

// Reads never report the end: bytes beyond it read as zeros.
void edfileRead(void *destination, int size);
float edfileReadFloat();
int32_t edfileReadInt();
uint32_t edfileReadUInt();
int32_t edfileReadShort(); // sign-extended
uint32_t edfileReadUShort();
int32_t edfileReadByte(); // sign-extended
uint32_t edfileReadUByte();
void edfileReadVector(float *xyz);

// Whole blocks on the memory card: 0 when the open fails, else the close's result.
int edfileSaveBlock(const char *name, int size, const void *data);
int edfileLoadBlock(const char *name, int size, void *data);
// Copies a whole file of the file system (whatever device is selected);
// only while no file is open here. 1, or 0 when the source is missing or
// empty, either open fails or a write falls short.
int edfileCopy(const char *source, const char *destination);

void edfileNop();
void edfileClearBuffer(); // zeroes the buffer, position 0
void edfileRefill();      // the next 4096 bytes of the open file
void edfileFlush();       // the buffered bytes of the open file

// For tests and readers that check: the error flag of the open file.
int edfileHasError();
// Bytes of the file open for reading that reads have not taken yet; 0 when
// none is open. Readers bound themselves by it.
int64_t edfileRemaining();
// Back to the start of the file open for reading: 1, or 0 when none is open
// or the seek fails. Readers that check a file whole before they keep any
// of it read it twice.
int edfileRewind();
