/*
 * Holds one version string, a compile-time constant shared by its includers.
 */
#pragma once

inline constexpr const char* ZQ_VERSION = "0.1.0 (game v72617319.4p)";
