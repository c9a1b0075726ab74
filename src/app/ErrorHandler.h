#pragma once

#include <QString>
#include <cstddef>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vorn {

// The application's error handler. Every error that would otherwise reach Qt ends here: a silent
// abort (EAbort) is dropped; anything else is appended to ErrorLog.txt and then shown in the error
// box, with a full stop added when the message lacks one. The program goes on running. Never
// throws.
void HandleException(std::exception_ptr error) noexcept;
void ShowException(const std::exception& error) noexcept;
// Handles the exception currently being caught (for catch (...) blocks).
void HandleCurrentException() noexcept;

// The class name and message the handler logs and shows for an error: a vorn::Exception speaks
// for itself, any other std::exception is an "Exception" with its what() text, and an unknown
// throw is an "Exception" with a generic message.
struct ErrorDescription {
    QString className;
    QString message;
    bool silent = false; // an EAbort
};
ErrorDescription DescribeException(const std::exception& error);
ErrorDescription DescribeException(std::exception_ptr error);

// The error box's text for a message: passwords masked, a full stop appended when missing.
QString ErrorBoxText(const QString& message);

namespace detail {

template <typename F, typename Tuple, std::size_t... I>
constexpr bool InvocableWithPrefix(std::index_sequence<I...>) {
    return std::is_invocable_v<F&, std::tuple_element_t<I, Tuple>...>;
}

// The most leading arguments of a signal a body accepts (Qt's own rule for slots), or -1.
template <typename F, typename Tuple, std::size_t N> constexpr std::ptrdiff_t LongestPrefix() {
    if constexpr (InvocableWithPrefix<F, Tuple>(std::make_index_sequence<N>{}))
        return static_cast<std::ptrdiff_t>(N);
    else if constexpr (N == 0)
        return -1;
    else
        return LongestPrefix<F, Tuple, N - 1>();
}

template <typename F> class GuardedCall {
public:
    explicit GuardedCall(F body)
        : m_body(std::move(body)) {}

    // The return type is spelled out and the call constrained, so Qt can ask which signal
    // arguments the guarded body takes without instantiating it.
    template <typename... A>
    requires(LongestPrefix<F, std::tuple<A&&...>, sizeof...(A)>() >= 0) void
    operator()(A&&... args) {
        constexpr auto n =
            static_cast<std::size_t>(LongestPrefix<F, std::tuple<A&&...>, sizeof...(A)>());
        try {
            callPrefix(std::make_index_sequence<n>{},
                       std::forward_as_tuple(std::forward<A>(args)...));
        } catch (...) {
            HandleCurrentException();
        }
    }

private:
    template <typename Tuple, std::size_t... I>
    void callPrefix(std::index_sequence<I...>, Tuple&& args) {
        std::invoke(m_body, std::get<I>(std::forward<Tuple>(args))...);
    }

    F m_body;
};

} // namespace detail

// Wraps a slot or lambda so that nothing it throws reaches Qt: the error goes to the handler
// above and the program goes on.
//   connect(action, &QAction::triggered, this, Guarded([this] { ... }));
// Like a slot, the body may take the leading arguments of the signal or none.
template <typename F> auto Guarded(F&& body) {
    return detail::GuardedCall<std::decay_t<F>>(std::forward<F>(body));
}

// Runs a body at once under the same guard (start-up steps, event handler overrides).
template <typename F> void RunGuarded(F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (...) {
        HandleCurrentException();
    }
}

} // namespace vorn
