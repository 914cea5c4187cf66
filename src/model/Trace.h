// The program's trace on standard output: build steps, layout passes and the
// like. Each call's text is written out when it returns, so a quiet program
// holds no line back; within a TraceBurst (a read or a build that traces a
// hundred thousand lines) lines are buffered instead and go out when the
// burst ends, at least once a second while it lasts, and before anything is
// written to standard error.
#pragma once

#include <string_view>

[[gnu::format(printf, 1, 2)]] void trace(const char* format, ...);
void traceText(std::string_view text);
// The text and a line break, as trace("%s\n") writes it, without the format.
void traceLine(std::string_view text);
// Writes out what is buffered.
void traceFlush();

// While one lives, the calling thread's traces are buffered rather than
// written one system call each; the last one to end writes them out.
class TraceBurst {
public:
    TraceBurst();
    ~TraceBurst();
    TraceBurst(const TraceBurst&) = delete;
    TraceBurst& operator=(const TraceBurst&) = delete;
};
