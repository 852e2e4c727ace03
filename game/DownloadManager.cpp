// The download manager: loads the character models on the background thread.
// It takes part in the registry's broadcasts with the default operations
// until its subsystem's own behaviour is added.
#include "DownloadManager.h"

DownloadManager::DownloadManager(PoolRecord *, uint32_t) : Thing(QF_DOWNLOADMANAGER) {}
