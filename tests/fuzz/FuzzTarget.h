// The contract between a fuzz target and its two drivers (libFuzzer and the CTest corpus replay).
// A target defines FuzzOne: it runs one input, checks what the target promises with FUZZ_PROMISE (a broken
// promise aborts with the promise's text, which libFuzzer and CTest both report as a failure) and tells
// whether the input was loaded or refused.
#pragma once

#include <QByteArray>

enum class FuzzOutcome
{
    Refused,
    Loaded
};

FuzzOutcome FuzzOne(const QByteArray &input);

[[noreturn]] void FuzzPromiseBroken(const char *promise, const char *file, int line);

#define FUZZ_PROMISE(condition) ((condition) ? void() : FuzzPromiseBroken(#condition, __FILE__, __LINE__))
