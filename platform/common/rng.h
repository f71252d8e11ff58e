// How often the game's generator has been called since power-on; frontends report it.
#pragma once

namespace ds {
unsigned long long randCallCount();
}
