#pragma once

namespace test_support {

/// Prints "name value" for every signal but the PIDs that the frame of the identifier ("769x" when extended) carries in
/// each payload "identifier:hex". Its arguments: the DBC file, then the payloads.
constexpr auto canmatrix_decoder = R"(
import sys, canmatrix.formats
frames = canmatrix.formats.loadp_flat(sys.argv[1])
for argument in sys.argv[2:]:
    identifier, payload = argument.split(':')
    extended = identifier.endswith('x')
    frame = frames.frame_by_id(canmatrix.ArbitrationId(int(identifier.rstrip('x')), extended=extended))
    for name, value in sorted(frame.decode(bytes.fromhex(payload)).items()):
        if not name.endswith('_PID'):
            print(name, float(value.phys_value))
)";

} // namespace test_support
