#pragma once
#include <cstdint>

namespace ff {

// What the copy loops ask of the running conversion job.
class JobHooks {
public:
    virtual ~JobHooks() = default;
    virtual bool cancelled() const = 0;
    // After every scrambled chunk (its length) and after every package entry
    // (the length of its source file).
    virtual void CSjiaprogress(int64_t dd1) = 0;
    // Each full compressor output block; consumed = source bytes taken so far.
    virtual void CsProgress(int64_t consumed) = 0;
};

// The process-wide current job; null when none runs (then nothing cancels and
// progress goes nowhere).
JobHooks* currentJob();
void setCurrentJob(JobHooks* job);

} // namespace ff
