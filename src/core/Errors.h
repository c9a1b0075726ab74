#pragma once

#include <QString>
#include <exception>
#include <string>

namespace vorn {

// Base of every error the program raises. The class name is what the error log prints on its
// "Error Class:" line, so each subclass names itself the way users and logs know it.
class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message)) {}

    const QString& message() const { return m_message; }
    virtual QString className() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override;

private:
    QString m_message;
    mutable std::string m_what;
};

// A value that should have been a number was not.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EConvertError"); }
};

// A file could not be read or written.
class EInOutError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EInOutError"); }
};

// A silent abort: ends an action without a log entry or a message box.
class EAbort : public Exception {
public:
    EAbort()
        : Exception(QStringLiteral("Operation aborted")) {}
    QString className() const override { return QStringLiteral("EAbort"); }
};

// A server, driver or object-model error. Carries the OLE-style code that callers test for the
// few expected failures (login failed, permission denied, cancelled).
class EOleException : public Exception {
public:
    EOleException(QString message, quint32 code)
        : Exception(std::move(message))
        , m_code(code) {}
    QString className() const override { return QStringLiteral("EOleException"); }
    quint32 errorCode() const { return m_code; }

private:
    quint32 m_code;
};

// OLE-style codes the program tests for.
namespace OleCode {
inline constexpr quint32 Generic = 0x80004005;          // unspecified failure
inline constexpr quint32 LoginFailed = 0x80040E4D;      // authentication failed
inline constexpr quint32 PermissionDenied = 0x80040E09; // no permission on the object
inline constexpr quint32 Cancelled = 0x800A0E80;        // the operation was cancelled
// A fixed role cannot be scripted or its privilege statements listed (the role pane shows a
// placeholder text for it).
inline constexpr quint32 NotApplicable = 0x80045048;
// A role's member list cannot be read (an application role): the login scans skip the role.
inline constexpr quint32 ObjectModel = 0x80043C31;
// The operation is not available for this object or server: the windows disable the action.
inline constexpr quint32 NotImplemented = 0x80004001;
// Object model errors that callers may tell apart, one code each.
inline constexpr quint32 NotOnServer = 0x80045001;      // the object has not been added yet
inline constexpr quint32 PropertyReadOnly = 0x80045002; // the property cannot be changed
inline constexpr quint32 WrongKind = 0x80045003;        // the object is of another kind
inline constexpr quint32 ParentReleased = 0x80045004;   // its parent is gone (disconnected)
inline constexpr quint32 NotFound = 0x80045005;         // no member of that name or position
inline constexpr quint32 OutOfRange = 0x80045006;       // a row or column outside a result
} // namespace OleCode

} // namespace vorn
