// Numbers written exactly as printf's "%.*f" and "%.*e" write them in the C
// locale, without printf's cost: worksheets print hundreds of thousands.
#pragma once

#include <string>

namespace platform {

// Appends `value` as "%.*f" would; precision is clamped to 0..60.
void AppendFixed(std::string& out, double value, int precision);
// Appends `value` as "%.*e" would; precision is clamped to 0..60.
void AppendScientific(std::string& out, double value, int precision);

}  // namespace platform
