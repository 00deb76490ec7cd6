"""An ECU monitor on a pseudo-terminal. Prints the port's name and, after the end request, all it got in hexadecimal.

Usage: ecu_monitor.py rs232 | kline | silent | chatty. The last two fail in their way after the start request.
"""
import os
import sys

mode = sys.argv[1]
far_end, port = os.openpty()
print(os.ttyname(port), flush=True)
memory = dict(zip(range(0x1000, 0x1004), b"\x12\x34\x56\x78"))
received = bytearray()


def send(data):
    os.write(far_end, bytes(data))


def take(count):
    for _ in range(count):
        received.extend(os.read(far_end, 1))
        if mode == "kline":
            send(received[-1:])
    return bytes(received[-count:])


while True:
    letter = take(1)
    if letter != b"S" and mode == "silent":
        continue
    while letter != b"S" and mode == "chatty":
        send(b"C\x01")
    send(b"ChCiC\x01C\n" + letter if letter == b"H" else letter)
    if letter == b"B":
        send(b"\x07polled\n")
        continue
    if letter == b"N":
        address = int.from_bytes(take(4), "big")
    elif letter == b"I":
        send([memory[address + i] for i in range(take(1)[0])])
    elif letter == b"J":
        memory.update(enumerate(take(take(1)[0]), address))
    send(b"O")
    if letter == b"E":
        print(received.hex(" "), flush=True)
        sys.stdin.read()
