"""A measuring module on a loopback address: its SOAP 1.1 web service on port 5555 and its data port 8989.

Usage: msx_module.py ADDRESS LOG_DIR [--busy N] [--fault OPERATION] [--records N] [--piece BYTES] [--rate HZ]
       [--close] [--module-type TEXT]

Each request body is saved as LOG_DIR/<number>-<operation>.xml. The sequence start is answered -100 for the first N
requests (-1: always). Once a sequence runs, N records go to the data connection in pieces of the given size, paced
at the given rate (0: at once); --close then closes it. Prints "ready" once both ports listen.
"""
import argparse
import http.server
import os
import socket
import struct
import sys
import threading
import time
import xml.etree.ElementTree as ET

ENV = "http://schemas.xmlsoap.org/soap/envelope/"
# Not the client's own namespaces: only their endings are agreed on.
COMMON = "http://module.test/schemas/MXCommon.xsd"
DEVICE = "http://module.test/schemas/MSXE301x.xsd"

options = argparse.ArgumentParser()
options.add_argument("address")
options.add_argument("log_dir")
options.add_argument("--busy", type=int, default=0)
options.add_argument("--fault", default="")
options.add_argument("--records", type=int, default=0)
options.add_argument("--piece", type=int, default=7)
options.add_argument("--rate", type=float, default=0)
options.add_argument("--close", action="store_true")
options.add_argument("--module-type", default="MSX-E3011")
args = options.parse_args()

state = {"requests": 0, "busy": args.busy, "channels": 0, "data": None}
data_ready = threading.Condition()


def envelope(body):
    return (f'<?xml version="1.0" encoding="UTF-8"?>'
            f'<SOAP-ENV:Envelope xmlns:SOAP-ENV="{ENV}" xmlns:SOAP-ENC="http://schemas.xmlsoap.org/soap/encoding/" '
            f'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            f'xmlns:c="{COMMON}" xmlns:d="{DEVICE}"><SOAP-ENV:Body>{body}</SOAP-ENV:Body></SOAP-ENV:Envelope>')


def codes(value=0, errno=0):
    return f"<iReturnValue>{value}</iReturnValue><syserrno>{errno}</syserrno>"


def byte_array(text):
    data = text.encode() + b"\0"
    items = "".join(f"<item>{b}</item>" for b in data)
    return f'<sArray SOAP-ENC:arrayType="xsd:unsignedByte[{len(data)}]">{items}</sArray>'


def local(tag):
    return tag.rsplit("}", 1)[-1]


def answer(operation, request):
    if operation == "GetModuleType":
        return f"<c:ByteArrayResponse><sResponse>{codes()}</sResponse>{byte_array(args.module_type)}</c:ByteArrayResponse>"
    if operation == "Strerror":
        errnum = request.findtext("errnum")
        return (f"<c:ByteArrayResponse><sResponse>{codes()}</sResponse>{byte_array('module error ' + errnum)}"
                f"</c:ByteArrayResponse>")
    if operation == "AnalogInputGetChannelType":
        items = "".join("<item>0</item>" for _ in range(16))
        return (f"<d:AnalogInputGetChannelTypeResponse><sResponse>{codes()}</sResponse>"
                f'<ulType SOAP-ENC:arrayType="xsd:unsignedLong[16]">{items}</ulType>'
                f"</d:AnalogInputGetChannelTypeResponse>")
    if operation == "AnalogInputInitAndStartSequence":
        if state["busy"] != 0:
            state["busy"] -= 1
            return f"<d:Response>{codes(-100, 0)}</d:Response>"
        with data_ready:
            state["channels"] = int(request.findtext("ulNbrOfChannel"))
            state["started"] = True
            data_ready.notify_all()
        return f"<d:Response>{codes()}</d:Response>"
    if operation == "AnalogInputStopAndReleaseSequence":
        return f"<d:Response>{codes()}</d:Response>"
    return None


class Service(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *_):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        request = next(iter(ET.fromstring(body).find(f"{{{ENV}}}Body")))
        operation = local(request.tag)
        state["requests"] += 1
        with open(os.path.join(args.log_dir, f"{state['requests']:03d}-{operation}.xml"), "wb") as log:
            log.write(body)
        status, text = 200, None
        if operation == args.fault:
            status = 500
            text = envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                            f"<faultstring>{operation} refused</faultstring></SOAP-ENV:Fault>")
        else:
            reply = answer(operation, request)
            if reply is None:
                status, text = 500, envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Client</faultcode>"
                                             "<faultstring>unknown operation</faultstring></SOAP-ENV:Fault>")
            else:
                text = envelope(reply)
        data = text.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def stream(connection):
    try:
        send_records(connection)
    except OSError:
        pass


def send_records(connection):
    with data_ready:
        data_ready.wait_for(lambda: state.get("started"))
    count = state["channels"]
    start = time.monotonic()
    pending = b""
    for number in range(args.records):
        seconds, micros = divmod(1_000_000 * 1000 + 1000 * number, 1_000_000)
        values = [0.5 + k for k in range(count)]
        pending += struct.pack(f"<III{count}f", seconds, micros, number, *values)
        while len(pending) >= args.piece:
            connection.sendall(pending[:args.piece])
            pending = pending[args.piece:]
        if args.rate > 0:
            delay = start + (number + 1) / args.rate - time.monotonic()
            if delay > 0:
                time.sleep(delay)
    if pending:
        connection.sendall(pending)
    if args.close:
        connection.close()
        return
    try:
        while connection.recv(64):
            pass
    except OSError:
        pass


def serve_data(listener):
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=stream, args=(connection,), daemon=True).start()


class Server(http.server.ThreadingHTTPServer):
    allow_reuse_address = True
    daemon_threads = True


service = Server((args.address, 5555), Service)
data = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
data.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
data.bind((args.address, 8989))
data.listen(4)
threading.Thread(target=serve_data, args=(data,), daemon=True).start()
print("ready", flush=True)
threading.Thread(target=service.serve_forever, daemon=True).start()
sys.stdin.read()
