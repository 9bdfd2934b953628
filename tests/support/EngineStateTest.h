#pragma once
// A test fixture that starts and ends with no engine, no second engine, no
// measurement scene and the dispatcher's memo as at library load, so tests of
// the entry do not depend on their order.

#include <gtest/gtest.h>

#include "engine/core/EngineGlobals.h"
#include "quadrel/msg3d.h"
#include "tests/support/Msg3DCall.h"

namespace quadrel::test {

class EngineStateTest : public ::testing::Test {
protected:
    void SetUp() override { ReleaseEverything(); }
    void TearDown() override { ReleaseEverything(); }

private:
    static void ReleaseEverything()
    {
        static_cast<void>(Msg3DCall(ECM_RELEASE_ENGINE, 0));
        static_cast<void>(Msg3DCall(ECM_SCENE_DESTROY, 0));
        ResetDispatchMemo();
    }
};

}  // namespace quadrel::test
