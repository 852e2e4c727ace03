#pragma once
// Vertical-blank interrupt masking. Each lock masks its interrupt when the
// nesting count leaves 0 and only once that interrupt's handler is
// installed; before the handlers exist the pairs only keep no count.
void ZoVBlankStartLock();
void ZoVBlankStartUnlock();
void ZoVBlankEndLock();
void ZoVBlankEndUnlock();
void ZoVBlankLock();   // end, then start
void ZoVBlankUnlock(); // start, then end
