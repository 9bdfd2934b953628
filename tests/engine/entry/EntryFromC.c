/* A plain C caller of the engine entry: the public header compiles as C and
 * the records cross the entry as C lays them out. */
#include <stdio.h>

#include "quadrel/msg3d.h"

static int failures = 0;

static void Expect(const char* what, uint32_t actual, uint32_t expected)
{
    if (actual != expected) {
        printf("FAILED %s: %u, expected %u\n", what, actual, expected);
        ++failures;
    }
}

int main(void)
{
    Msg3DRequest request = {ECM_CREATE_ENGINE, 0, 0, 0, 0, NULL};
    Msg3DReply reply = {0, 0, 7, 7, 7, NULL};
    int marker = 0;

    Expect("create", Msg3DPool(&request, &reply), ERR_OK);
    Expect("create aux", reply.Aux, 1u);

    request.Msg = 0x0Fu;
    reply.Ptr = &marker;
    Expect("unknown message", Msg3DPool(&request, &reply), ERR_UNKNOWN_MESSAGE);
    Expect("unknown message keeps Ptr", reply.Ptr == &marker, 1u);
    Expect("unknown message presets P0", (uint32_t)reply.Param0, 0u);

    Expect("null reply", Msg3DPool(&request, NULL), ERR_NULL_OBJECT);
    Expect("null request", Msg3DPool(NULL, &reply), ERR_NULL_OBJECT);

    request.Msg = ECM_RELEASE_ENGINE;
    Expect("release", Msg3DPool(&request, &reply), ERR_OK);

    /* The measurement scene needs no engine; it stays alive until the
       process ends, which must still exit cleanly. */
    request.Msg = ECM_SCENE_CREATE;
    Expect("scene create", Msg3DPool(&request, &reply), ERR_OK);

    printf("%d passed, %d failed\n", 8 - failures, failures);
    return failures == 0 ? 0 : 1;
}
