#pragma once
// What an operation returns when it can fail: success, or the failure with the Ukrainian text the user is
// to see. The text travels with the result up to the window or tool that shows it, unchanged; a caller that
// adds context prepends it (`Failed(prefix + status.Error())`). A failure may have an empty text where the
// operation has nothing to say (an empty statement, a cancelled choice).
//
//   TStatus Save(...);              if (const TStatus s = Save(...); !s) return s;
//   TResult<QString> Name(...);     if (auto r = Name(...)) use(*r); else show(r.Error());
#include <QString>

#include <optional>
#include <utility>

class [[nodiscard]] TStatus {
public:
    // Success.
    TStatus() = default;
    static TStatus Failed(QString error) {
        TStatus s;
        s.failed_ = true;
        s.error_ = std::move(error);
        return s;
    }

    bool Ok() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    // The reason of a failure; empty on success.
    const QString& Error() const { return error_; }

private:
    bool failed_ = false;
    QString error_;
};

inline TStatus Failed(QString error) {
    return TStatus::Failed(std::move(error));
}

// A value, or the failure that kept the operation from making one.
template <typename T> class [[nodiscard]] TResult {
public:
    TResult(T value) : value_(std::move(value)) {}
    // A failure (a successful status carries no value and is not accepted).
    TResult(TStatus failure) : status_(failure.Ok() ? TStatus::Failed(QString()) : std::move(failure)) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return value_.has_value(); }
    const QString& Error() const { return status_.Error(); }
    const TStatus& Status() const { return status_; }

    // The value; only on success.
    T& Value() & { return *value_; }
    const T& Value() const& { return *value_; }
    T&& Value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    // The value, or `fallback` after a failure.
    T ValueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

private:
    std::optional<T> value_;
    TStatus status_;
};
