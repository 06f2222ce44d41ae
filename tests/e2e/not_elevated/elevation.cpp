// The elevation query of quarnel-not-elevated.exe, the second program that
// the end-to-end tests build from Quarnel.exe's sources: it says "not
// elevated", the answer Wine never gives, since it makes every process
// elevated. With it the shield and the elevated title-list step can be seen
// under Wine; only the scenarios about them run this program.
#include "platform/win32_elevation.h"

namespace quarnel {

bool ProcessIsElevated() { return false; }

}  // namespace quarnel
