#pragma once
// The configuration reader: the main configuration file (plain, or condensed
// into one file with its INCLUDEs expanded), the levels' own files and every
// other file in the same language; the top keyword table, INCLUDE, and the
// two pools section readers copy their strings into.
//
// The data pool is a fixed area that only grows and returns to its mark: the
// level loader marks it once the once-only data is in (the main
// configuration, the character system, the creature data) and every later
// level load drops what came after.
#include <cstdint>

#include "VPAllocator.h"
#include "zofpar.h"

constexpr int DATAPOOL_SIZE = 76800;
constexpr int CFG_CONDENSED_SIZE = 358400; // the condensed file's buffer, below the pool end

// The configuration string pool: the pool-top variable it advances and the
// first address it must not reach. Set at the start of every read.
struct CfgPoolRecord {
    PoolRecord *top;
    uint32_t end;
};

struct ConfigState {
    CfgPoolRecord pool;
    int condensed; // 1 while a condensed file is read
    int used;      // data pool bytes in use
    int mark = -1; // until the first DataPoolMark; the program starts unmarked too
    alignas(16) uint8_t dataPool[DATAPOOL_SIZE];
};
extern ConfigState Config;
void ConfigReset(); // pools empty and unmarked, as at start
// The pools and all a configuration read of the framework fills: the level
// record, the level list, the global values of this reader, the character
// attributes and the bullet definitions (the other folders' resets put back
// what their rows fill).
void ConfigResetAll();

// The configuration's sections: each is the rows the game's parts lend it
// (GamePartsInstall), "" the top table of the sections' opening keywords.
// A section nobody lends a row reads as an empty table.
const ZoFParCommand *CfgSectionTable(const char *section);
void CfgSectionAddRows(const char *section,
                       const ZoFParCommand *rows); // rows ended by a null keyword
void CfgSectionsReset();                           // no section
extern const ZoFParCommand CfgTopRows[];           // the framework's own opening keywords

// 1 when read, 0 when the file cannot be opened.
int ReadConfig(PoolRecord *poolTop, uint32_t poolEnd, const char *fileName);
int ReadLevelConfig(PoolRecord *poolTop, uint32_t poolEnd, const char *fileName);
// fileName + "c", loaded whole into the top 358400 bytes below poolEnd;
// every failure is fatal. Returns 1.
int ReadConfigCondensed(PoolRecord *poolTop, uint32_t poolEnd, const char *fileName);
int ReadConfigFile(const char *fileName, const ZoFParCommand *table);
int ReadConfigFileArg(const char *fileName, const ZoFParCommandArg *table, void *arg);
void CfgInclude(ZoFPar *parser);
void CfgIncludeArg(ZoFPar *parser, void *arg);

// Copies into *poolTop and advances it; fatal "OutOfMem" when it would reach poolEnd.
char *CfgStrDup(const char *string, PoolRecord *poolTop, uint32_t poolEnd);
char *CfgPoolStrDup(const char *string); // through the pool of the current read
// size bytes of the current read's pool at a multiple of align, cleared;
// null (no report) when they do not fit below its end.
void *CfgPoolAlloc(int size, int align);
void CfgPoolAlignTop(int align);

// size bytes at an offset that is a multiple of align (a power of two);
// fatal "DataPool overflow" when they do not fit.
void *DataPoolAlloc(int size, int align);
char *DataPoolStrDup(const char *string); // fatal "DataPool overflow" when it does not fit
int DataPoolGetUsed();
// The first call saves the used count; every later call returns to it.
void DataPoolMark();
void DataPoolReset(); // empty and unmarked, as at start

// The next word of the line, or null at its end.
const char *CfgNextWord(ZoFPar *parser);
// value as a 32-bit field (fraction dropped); outside the field's range the
// nearest bound, with a warning naming what.
int32_t CfgClampInt(double value, const char *what);
