# Decodes what a master sent, with the protocol classes of scapy, one line a packet:
#
#     decode_traffic.py PROTOCOL BYTE_ORDER MAX_CTO HEX...
#
# PROTOCOL is xcp_can, xcp_udp, ccp or kwp; BYTE_ORDER intel or motorola. A line names the command's class and then
# its fields in order, numbers in decimal and byte strings in hex; on UDP it begins with the header's LEN and CTR.
import logging
import struct
import sys

logging.getLogger("scapy").setLevel(logging.ERROR)

from scapy.config import conf

protocol, byte_order, max_cto = sys.argv[1], sys.argv[2], int(sys.argv[3])
conf.contribs["XCP"] = {"byte_order": 1 if byte_order == "motorola" else 0, "MAX_CTO": max_cto,
                        "allow_byte_order_change": False, "Address_Granularity_Byte": None,
                        "allow_ag_change": False, "MAX_DTO": None, "allow_cto_and_dto_change": False,
                        "add_padding_for_can": False, "timestamp_size": 0}

from scapy.contrib.automotive.ccp import CRO
from scapy.contrib.automotive.kwp import KWP
from scapy.contrib.automotive.xcp.xcp import CTORequest


def text(value):
    return value.hex() if isinstance(value, bytes) else str(value)


def describe(layer, name=None):
    if not layer.fields and name:
        return name
    fields = " ".join(f"{name}={text(value)}" for name, value in layer.fields.items())
    return f"{type(layer).__name__} {fields}".strip()


for packet in (bytes.fromhex(argument) for argument in sys.argv[4:]):
    if protocol == "xcp_udp":
        # The XCP standard puts LEN and CTR least significant byte first.
        while len(packet) >= 4:
            length, counter = struct.unpack("<HH", packet[:4])
            request = CTORequest(packet[4:4 + length])
            print(f"len={length} ctr={counter} {describe(request.payload, CTORequest.pids.get(request.pid))}")
            packet = packet[4 + length:]
    elif protocol == "xcp_can":
        request = CTORequest(packet)
        print(describe(request.payload, CTORequest.pids.get(request.pid)))
    elif protocol == "ccp":
        cro = CRO(packet.ljust(8, b"\0"))
        print(f"ctr={cro.ctr} {describe(cro.payload)}")
    else:
        print(describe(KWP(packet[1:1 + packet[0]]).payload))
