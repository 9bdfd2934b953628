#pragma once
// A stand-in for the virtual-scan library, built as libsweepcast_fake.so: it
// exports Msg2DPool, records every call (the request words, the request Ptr,
// the reply Ptr as the caller set it, and what the request Ptr pointed at)
// and answers from a script: result code, sizes, values, contour points, and
// a byte pattern in every image or block buffer it is given. Tests reach the
// control functions below with dlsym on the same file.

#include <cstddef>
#include <cstdint>

extern "C" {

struct FakeSweepcastCall {
    uint32_t Msg;
    int32_t Cmd;
    int32_t Param0;
    int32_t Param1;
    int32_t Param2;
    int32_t Param3;
    const void* RequestPtr;
    const void* ReplyPtr;
    char Text[260];  // ICM_FILE_LOAD: the path
    double Number;   // ICM_SET_REF_SIZE_MM: the double; ICM_SET_USER2_INFO: the byte sum
};

struct FakeSweepcastScript {
    int32_t Result;           // the answer of every call
    uint32_t ThrowOnMessage;  // this message throws instead of answering (0: none)
    int32_t ThrowKind;        // 1: a std::runtime_error, 2: an int
    int32_t PlaneSize;        // ICM_GET_PLANE_SIZE writes PlaneSize + Cmd
    double RefSizeMm;
    double MmPerPixel;
    int32_t ContourCount;  // stored points; DATA copies at most Param0 of them
    int32_t SliceRanges[6];
    int32_t EndPoints[4];  // reply Param0..Param3 of the oblique line messages
    uint8_t Seed;          // of the buffer pattern
    double DataCode;       // when not 0: written at byte 32 of the scan block
    double GridFlag;       // written at byte 8 of the scan block with DataCode
    uint32_t FailMessage;  // this message answers FailResult instead (0: none)
    int32_t FailResult;
    double Geometry;  // written at byte 16 of the scan block with DataCode
};

typedef void (*FakeSweepcastResetFunction)(const FakeSweepcastScript* script);
typedef int32_t (*FakeSweepcastCallCountFunction)(void);
typedef const FakeSweepcastCall* (*FakeSweepcastCallAtFunction)(int32_t index);
}

// The script a freshly loaded fake answers with, so that a program run on it
// loads and renders: every call answers 1; plane sizes 100, 101, 102; a
// reference of 60 mm; 250 (mm x 1000) per pixel; data code 50.
inline FakeSweepcastScript FakeSweepcastStartScript()
{
    FakeSweepcastScript script{};
    script.Result = 1;
    script.PlaneSize = 100;
    script.RefSizeMm = 60.0;
    script.MmPerPixel = 250.0;
    script.DataCode = 50.0;
    return script;
}

// Byte `index` of every buffer the fake fills.
inline uint8_t FakeSweepcastPattern(size_t index, uint8_t seed)
{
    return static_cast<uint8_t>((index * 7u + seed) & 0xFFu);
}

// Point `index` of the stored contour: x = index + 0.5, y = 1000 - 1.5 index.
inline double FakeContourX(size_t index)
{
    return static_cast<double>(index) + 0.5;
}

inline double FakeContourY(size_t index)
{
    return 1000.0 - 1.5 * static_cast<double>(index);
}
