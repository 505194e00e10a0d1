// Result<T, E>: a value or an error, the project's way of reporting failure across modules.
#pragma once

#include <cassert>
#include <utility>
#include <variant>

namespace zendra {

// Wraps an error so that Result<T, E> can be built from it even when T and E are the same type.
template <class E>
struct Err {
  E error;
};

template <class E>
Err<std::decay_t<E>> makeError(E&& error) {
  return Err<std::decay_t<E>>{std::forward<E>(error)};
}

// Holds exactly one of a value or an error. Reading the wrong side is a programming error
// (asserted in debug builds).
//
//   Result<int, std::string> parse(...);
//   auto r = parse(...);
//   if (!r) log(r.error()); else use(*r);
template <class T, class E>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class E2>
  Result(Err<E2> error) : state_(std::in_place_index<1>, std::move(error.error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const {
    assert(!ok());
    return std::get<1>(state_);
  }
  E& error() {
    assert(!ok());
    return std::get<1>(state_);
  }

 private:
  std::variant<T, E> state_;
};

// Success without a value.
struct Unit {
  bool operator==(const Unit&) const = default;
};

}  // namespace zendra
