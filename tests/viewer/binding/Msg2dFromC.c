/* The virtual-scan library's header compiles as plain C, with the records
 * laid out as they cross the entry. */
#include <stdio.h>

#include "sweepcast/msg2d.h"

int main(void)
{
    int failures = 0;
    Msg2DRequest request = {ICM_SLICE_CONTROL, ICC_PLANE_A, 1, 2, 3, 4, NULL};
    Msg2DReply reply = {1, 1, 0, 0, 0, 0, NULL};
    if (offsetof(Msg2DRequest, Param3) != 20 || offsetof(Msg2DReply, Param3) != 20) {
        printf("FAILED: Param3 is not at offset 20\n");
        ++failures;
    }
    if (request.Msg != 0x12000500u || reply.Result != (int32_t)ERR_OK) {
        printf("FAILED: record contents\n");
        ++failures;
    }
    if (MI_POST_SPECKREST != 9 || ICC_VCT_FACE_6 != 0x1360) {
        printf("FAILED: command values\n");
        ++failures;
    }
    printf("%d failed\n", failures);
    return failures == 0 ? 0 : 1;
}
