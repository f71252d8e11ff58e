// What can fail with a message returns a Result: the value, or the one line that says why.
// The names follow std::expected so that code reads the same once the tree moves to C++23.
//
//     support::Result<Recording> read(const std::string& path);
//     auto recording = read(path);
//     if (!recording) { reportError(recording.error()); return exitFailure; }
//     use(*recording);
//
// A function with nothing to return on success returns Result<void>; `return {};` succeeds.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace support {

// The reason a call failed, one line, ready for stderr or the screen.
struct Failure {
    std::string message;
};

inline Failure failure(std::string message) {
    return Failure{std::move(message)};
}

template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failed) : state_(std::in_place_index<1>, std::move(failed)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only on failure.
    const std::string& error() const { return std::get<1>(state_).message; }
    // Passes the failure on from a call whose value type differs.
    Failure failure() const { return std::get<1>(state_); }

  private:
    std::variant<T, Failure> state_;
};

template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Failure failed) : failed_(true), message_(std::move(failed.message)) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return has_value(); }

    const std::string& error() const { return message_; }
    Failure failure() const { return Failure{message_}; }

  private:
    bool failed_ = false;
    std::string message_;
};

} // namespace support
