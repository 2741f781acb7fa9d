// ScopeExit.h: a cleanup guard that runs a callable when the scope ends, the
// C++ form of try/finally (EndUpdate, EnableControls, restoring a cursor).
#pragma once

#include <exception>
#include <utility>

// A cleanup may raise (EnableControls tells the grids, EndUpdate checks the
// indexes). It never ends the program: when the scope ends normally its
// error passes on to the caller, as a finally block's does; when the scope
// is left by an error, that first error passes on and the cleanup's is
// dropped, since two cannot travel at once.
template <class F>
class ScopeExit {
public:
  explicit ScopeExit(F Fn) : FFn(std::move(Fn)) {}
  ~ScopeExit() noexcept(false)
  {
    if (!FActive)
      return;
    if (std::uncaught_exceptions() == FErrorsAtStart) {
      FFn();
      return;
    }
    try {
      FFn();
    } catch (...) {
    }
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ScopeExit(ScopeExit&&) = delete;
  ScopeExit& operator=(ScopeExit&&) = delete;

  // Keeps the cleanup from running (the work it would undo was committed).
  void Release() { FActive = false; }

private:
  F FFn;
  bool FActive = true;
  int FErrorsAtStart = std::uncaught_exceptions();
};

template <class F>
ScopeExit(F) -> ScopeExit<F>;

// try/finally written out, for a cleanup that is expected to raise (a
// bracket whose end checks what the body did): the same rule as ScopeExit.
template <class TBody, class TCleanup>
void TryFinally(TBody&& Body, TCleanup&& Cleanup)
{
  try {
    Body();
  } catch (...) {
    try {
      Cleanup();
    } catch (...) {
    }
    throw;
  }
  Cleanup();
}

// Steps that must each run whatever an earlier one raised (holds let go,
// filters taken back): Step runs one and keeps the first error, which
// Finish passes on once every step has run.
class TEveryStep {
public:
  template <class F>
  void Step(F&& Work)
  {
    try {
      Work();
    } catch (...) {
      if (!FFirst)
        FFirst = std::current_exception();
    }
  }
  void Finish()
  {
    if (FFirst)
      std::rethrow_exception(std::exchange(FFirst, nullptr));
  }

private:
  std::exception_ptr FFirst;
};
