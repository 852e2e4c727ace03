// The hero's pointer.
#include "hero.h"

// Constructor and destructor maintain this pointer; destroying an older hero leaves a newer one
// registered.
HeroInterface *TheHero;

HeroInterface::HeroInterface() {
    TheHero = this;
}

HeroInterface::~HeroInterface() {
    if (TheHero == this)
        TheHero = nullptr;
}
