#pragma once

#include <string>

class ScriptCall;

/// Appends to `text` what the format in the argument `format_index` makes of the arguments after it.
///
/// A conversion is "%", an optional width (a leading 0 pads numbers with zeros) and one of c, d, u, x, f, g and s. Any
/// other character there is swallowed. Formatting ends at a conversion that has no argument left.
void format_arguments(ScriptCall& call, int format_index, std::string& text);
