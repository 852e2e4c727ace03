#pragma once
// The download manager: loads the character models on the background thread.
#include "things.h"

class DownloadManager : public Thing {
  public:
    explicit DownloadManager(PoolRecord *poolTop, uint32_t poolEnd);
};
