// The kind functions that creature definitions name, and the damage handler
// of a creature's target. Their behaviour comes with the creatures' movement,
// animation, attacks and damage; until then a creature neither moves,
// animates nor attacks by itself, and hits on it change nothing.
#include "creature.h"

void Creature::DefaultAttack() {}
void Creature::VenomAttack() {}
void Creature::BrenmothSpinnerAttack() {}
void Creature::GerruxDunRapidAttack() {}
void Creature::ThrenixMeleeAttack() {}
void Creature::MordeshSlamAttack() {}
void Creature::GrenadeAttack() {}
void Creature::DravoMortarAttack() {}
void Creature::OstruneRayAttack() {}
void Creature::ThrenixMove() {}
void Creature::SkarelDunMove() {}
void Creature::YastrelMove() {}
void Creature::ThrenixMoveAnim() {}
void Creature::WexmarDunMoveAnim() {}
void Creature::SkarelDunMoveAnim() {}
void Creature::YastrelMoveAnim() {}
void Creature::OnBulletHit(Target *, int, uint32_t, int, Target *, void *, const VuVec *) {}
