/*
 * Wraps the message sequence an integration test needs, in the order Load, PrepareView, then Slice
 * as often as wanted. No state is kept here: the loaded volume and the view live behind Msg2DPool,
 * so each step builds on the messages sent before it.
 */
#include "tests/virtualscan/integration/EngineSession.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>

namespace sweepcast::test {
Reply Send(uint32_t msg, int32_t cmd, int32_t p0, int32_t p1, void* ptr, void* replyPtr)
{
    Msg2DRequest request{msg, cmd, p0, p1, 0, 0, ptr};
    Msg2DReply reply{0, 0, 0, 0, 0, 0, replyPtr};
    const int32_t result = Msg2DPool(&request, &reply);
    EXPECT_EQ(result, reply.Result);
    return {result, reply};
}

std::string PhantomFilePath(const std::string& stem, const std::string& suffix)
{
    // The process id keeps test processes running at the same time from writing over each other's
    // files.
    return std::string(SWEEPCAST_TEST_FOLDER) + "/" + stem + "-" + std::to_string(getpid()) + suffix;
}

void Load(const std::string& path)
{
    ASSERT_EQ(Send(ICM_CREATE_VIRTUALSCAN).Result, 1);
    ASSERT_EQ(Send(ICM_INIT_VIRTUALSCAN).Result, 1);
    // The request's Ptr is a plain void*, so the const path is copied into a string with writable
    // characters.
    std::string name = path;
    ASSERT_EQ(Send(ICM_FILE_LOAD, 0, 0, 0, name.data()).Result, 1);
}

void PrepareView(int32_t width, int32_t height)
{
    ASSERT_EQ(Send(ICM_INIT_MSV).Result, 1);
    ASSERT_EQ(Send(ICM_SET_DISPLAY_SIZE, 0, width, height).Result, 1);
    // Filled through the reply's Ptr, then handed back unchanged as the size to use.
    double refSize = 0.0;
    ASSERT_EQ(Send(ICM_GET_REF_SIZE_MM, 0, 0, 0, nullptr, &refSize).Result, 1);
    ASSERT_EQ(Send(ICM_SET_REF_SIZE_MM, 0, 0, 0, &refSize).Result, 1);
}

std::vector<uint8_t> Slice(int32_t index, int32_t width, int32_t height, int32_t plane)
{
    constexpr std::array<int32_t, 3> kExecute{ICC_PLANE_A, ICC_PLANE_B, ICC_PLANE_C};
    constexpr std::array<int32_t, 3> kImage{ICC_IMAGE_A, ICC_IMAGE_B, ICC_IMAGE_C};
    const auto which = static_cast<size_t>(plane);
    std::vector<uint8_t> buffer(static_cast<size_t>(kLargestImageSide) * kLargestImageSide, 0);
    EXPECT_EQ(Send(ICM_SLICE_CONTROL, 0, index).Result, 1);
    // at() throws for a plane outside 0 to 2 instead of reading past the table.
    EXPECT_EQ(Send(ICM_EXECUTE, kExecute.at(which)).Result, 1);
    EXPECT_EQ(Send(ICM_GET_IMAGE, kImage.at(which), 0, 0, nullptr, buffer.data()).Result, 1);
    // Keeps the leading width x height bytes: a 160 x 160 view keeps 25600 of 331776.
    buffer.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    return buffer;
}

}  // namespace sweepcast::test
