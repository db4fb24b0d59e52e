// The language every header of tesk_core needs, checked first so that an older standard gets
// this message instead of the first construct it cannot parse.
#pragma once

// cl keeps __cplusplus at 199711L unless /Zc:__cplusplus is given; _MSVC_LANG is its standard.
#if !( __cplusplus >= 201703L || ( defined( _MSVC_LANG ) && _MSVC_LANG >= 201703L ) )
#error "tesk_core needs C++17 or later: compile with -std=c++17 (cl: /std:c++17)"
#endif
