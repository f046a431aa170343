// The entry points the bridge defines carry gfortran's names.
#pragma once

#define ZG_ENTRY(name) extern "C" __attribute__((visibility("default"))) void _gfortran_##name
