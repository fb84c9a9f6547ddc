#include "os/windows/transfer_by.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>

#include "os/windows/unique_handle.hpp"

namespace os {
namespace {

// What the thread and its starter share: whoever ends last frees it.
struct Job {
  HANDLE handle = nullptr;
  bool reading = false;
  std::string buffer;  // what to write, or room for what is read
  BOOL succeeded = FALSE;
  DWORD error = ERROR_SUCCESS;
  DWORD count = 0;
};

DWORD WINAPI run_job(void* parameter) {
  const std::unique_ptr<std::shared_ptr<Job>> owner(static_cast<std::shared_ptr<Job>*>(parameter));
  Job& job = **owner;
  const auto size = static_cast<DWORD>(std::min<std::size_t>(job.buffer.size(), INT_MAX));
  job.succeeded = job.reading ? ReadFile(job.handle, job.buffer.data(), size, &job.count, nullptr)
                              : WriteFile(job.handle, job.buffer.data(), size, &job.count, nullptr);
  if (job.succeeded == 0) job.error = GetLastError();
  return 0;
}

// Milliseconds from now to `deadline`, rounded up, below INFINITE.
DWORD wait_ms(Deadline deadline) noexcept {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
}

Transfer run_by(std::shared_ptr<Job> job, Deadline deadline) {
  auto* parameter = new std::shared_ptr<Job>(job);
  const UniqueHandle thread(CreateThread(nullptr, 0, &run_job, parameter, 0, nullptr));
  if (!thread.valid()) {
    const DWORD error = GetLastError();
    delete parameter;
    return {Transfer::End::failed, error, 0, {}};
  }
  if (WaitForSingleObject(thread.get(), wait_ms(deadline)) != WAIT_OBJECT_0) {
    // Cancelled, the call returns at once; the thread is then waited for a
    // moment so that nothing it read or wrote comes after this return.
    if (CancelSynchronousIo(thread.get()) != 0) (void)WaitForSingleObject(thread.get(), 1000);
    return {Transfer::End::timed_out, WAIT_TIMEOUT, 0, {}};
  }
  if (job->succeeded == 0) return {Transfer::End::failed, job->error, 0, {}};
  Transfer done{Transfer::End::done, ERROR_SUCCESS, job->count, {}};
  if (job->reading) done.bytes = job->buffer.substr(0, job->count);
  return done;
}

}  // namespace

Transfer read_by(HANDLE handle, DWORD size, Deadline deadline) {
  auto job = std::make_shared<Job>();
  job->handle = handle;
  job->reading = true;
  job->buffer.resize(size);
  return run_by(std::move(job), deadline);
}

Transfer write_by(HANDLE handle, std::string_view bytes, Deadline deadline) {
  auto job = std::make_shared<Job>();
  job->handle = handle;
  job->buffer.assign(bytes);
  return run_by(std::move(job), deadline);
}

}  // namespace os
