/*
 * Builds a fresh world on the test pool before each test, and offers helpers that create a body
 * with its shape, place it and add it to that world.
 */
#pragma once
// A scene fixture: a world stepped at 30 steps a second with 4 iterations,
// static boxes and dynamic spheres.
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "tests/gameapi/KovoSDK/kovo_fixture.h"

namespace kovotest {

class SceneTest : public PoolTest {
  protected:
    void SetUp() override {
        PoolTest::SetUp();
        // Silences the console only until SetUp returns; output from the test body is not
        // captured.
        zotest::ConsoleCapture quiet;
        world_ = new KovoScene(KOVOSCENE_MAXBODIES, KOVOSCENE_MAXPAIRS);
        world_->SetTimeStep(1.0f / 30.0f);
        world_->SetIterations(4);
    }
    RigidBody *StaticBox(float x, float y, float z, float hx, float hy, float hz) {
        // The null mass marks the body as static; Sphere passes a RigidMass instead.
        RigidBody *b = new RigidBody(nullptr, new BoxGeom(hx, hy, hz));
        b->SetTransform(At(x, y, z));
        world_->AddBody(b);
        return b;
    }
    RigidBody *Sphere(float x, float y, float z, float r = 0.5f, float mass = 1.0f) {
        RigidBody *b = new RigidBody(new RigidMass(mass, r), new SphereGeom(r));
        // Placed before AddBody, so the world never holds the body at another position.
        b->SetTransform(At(x, y, z));
        world_->AddBody(b);
        return b;
    }
    KovoScene *world_ = nullptr;
};

} // namespace kovotest
