#!/usr/bin/env python3
"""The engine entry called from Python through ctypes: the records as a
foreign caller lays them out (LP64: 32 bytes each, Ptr at offset 24)."""
import ctypes
import sys


class Request(ctypes.Structure):
    _fields_ = [("Msg", ctypes.c_uint32), ("Cmd", ctypes.c_uint32),
                ("Param0", ctypes.c_int32), ("Param1", ctypes.c_int32),
                ("Param2", ctypes.c_int32), ("Ptr", ctypes.c_void_p)]


class Reply(ctypes.Structure):
    _fields_ = [("Result", ctypes.c_uint32), ("Aux", ctypes.c_uint32),
                ("Param0", ctypes.c_int32), ("Param1", ctypes.c_int32),
                ("Param2", ctypes.c_int32), ("Ptr", ctypes.c_void_p)]


def main():
    library = ctypes.CDLL(sys.argv[1])
    entry = library.Msg3DPool
    entry.argtypes = [ctypes.POINTER(Request), ctypes.POINTER(Reply)]
    entry.restype = ctypes.c_uint32

    checks = []

    def send(msg, cmd=0):
        request = Request(msg, cmd, 0, 0, 0, None)
        reply = Reply(0, 0, 5, 5, 5, None)
        result = entry(ctypes.byref(request), ctypes.byref(reply))
        return result, reply

    assert ctypes.sizeof(Request) == 32 and Request.Ptr.offset == 24
    result, reply = send(0x0)
    checks.append(("create", result == 1 and reply.Aux == 1))
    result, reply = send(0x2011)
    checks.append(("unknown message", result == 1101 and reply.Param0 == 0))
    result, reply = send(0x70)
    checks.append(("release", result == 1))

    failed = [name for name, ok in checks if not ok]
    for name in failed:
        print(f"FAILED {name}")
    print(f"{len(checks) - len(failed)} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
