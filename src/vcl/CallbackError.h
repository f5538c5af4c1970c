#pragma once
// An exception met in code the system calls back (an Enum* procedure, a hook, a thread's start
// routine), carried past the system's frames: no exception may cross them, and in the 32-bit build
// none can (its DWARF-2 unwinder cannot pass a system frame, and ends the program there). The
// callback runs its body through Guard, which keeps the exception and answers what stops the
// system's call; the caller throws it again with Rethrow once that call has returned.

#include <exception>
#include <utility>

namespace vcl {

class TCallbackError {
public:
  // Runs the callback's body and returns what it returns; when it throws, keeps the first
  // exception and returns `onError` (FALSE for an enumeration: it ends it).
  template <class TResult, class TBody>
  TResult Guard(TResult onError, TBody&& body) noexcept {
    try {
      return body();
    } catch (...) {
      if (!error_) error_ = std::current_exception();
      return onError;
    }
  }

  // Throws the kept exception, if any; call it once the system's call has returned.
  void Rethrow() {
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
  }

private:
  std::exception_ptr error_;
};

}  // namespace vcl
