// What a call raises, for GoogleTest tests: the exception of the expected type, or a failure of
// the test when the call raises nothing (another type goes on to GoogleTest as an error).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform_core/in_out_error.h"

// The E that `call` raises; none, and a failure of the test, when it returns.
template <class E, class F>
std::optional<E> Throws(F&& call) {
  try {
    call();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return std::nullopt;
}

// The message of the E that `call` raises; "(no error)", and a failure, when it returns.
template <class E, class F>
std::string ThrowsMessage(F&& call) {
  const std::optional<E> e = Throws<E>(call);
  return e ? e->what() : "(no error)";
}

// The code of the EInOutError that `call` raises; -1, and a failure, when it returns.
template <class F>
int ThrowsIoCode(F&& call) {
  const std::optional<EInOutError> e = Throws<EInOutError>(call);
  return e ? e->ErrorCode : -1;
}
