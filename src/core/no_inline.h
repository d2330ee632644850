// Keeps a function out of line, so that its callers' common path stays short.
#pragma once

#if defined(_MSC_VER) && !defined(__clang__)
#define SORVANE_NOINLINE __declspec(noinline)
#else
#define SORVANE_NOINLINE [[gnu::noinline]]
#endif
