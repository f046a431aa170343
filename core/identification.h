/*
 * Declares the library's one identification string, defined in core/identification.cpp.
 */
#pragma once
namespace zr {
extern const char kIdentification[];
}
