#pragma once

#include <string>

namespace travalto {

// The shortest decimal text that reads back as the same double, without an
// exponent and without a fraction when the value is whole: 1, 1.25, 1706.6666666666667.
std::string shortest_decimal(double value);

} // namespace travalto
