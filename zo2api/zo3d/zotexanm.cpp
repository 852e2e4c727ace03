// Texture animation. The scene loader registers holder chains on the active
// list; each frame the update walks them.
#include "zotexanm.h"

namespace {

struct Holder {
    Holder *next;
    void *instance;
};
struct ChainNode {
    ChainNode *next;
    Holder *holders;
};
ChainNode *activeHead; // nothing registers chains until scenes load

} // namespace

int ZoTexAnimUpdate(float frameTime) {
    const int step = static_cast<int>(frameTime * 4096.0f);
    for (ChainNode *n = activeHead; n; n = n->next)
        for (Holder *h = n->holders; h; h = h->next)
            (void)h->instance; // instances arrive with the script interpreter
    return step;
}

int ZoTexAnimActiveChains() {
    int n = 0;
    for (ChainNode *c = activeHead; c; c = c->next)
        n++;
    return n;
}
