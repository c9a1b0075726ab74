#include "app/ErrorHandler.h"

#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "widgets/Dialogs.h"

#include <cstdio>

namespace vorn {

namespace {

void report(const ErrorDescription& d) noexcept {
    if (d.silent)
        return;
    try {
        WriteErrorLog(d.className, d.message);
        Dialogs().message(nullptr, QMessageBox::Critical, ApplicationTitle(),
                          ErrorBoxText(d.message), QMessageBox::Ok, QMessageBox::Ok);
    } catch (...) {
        // The handler is the last stop: an error while reporting an error (out of memory, a
        // failing message box) goes to standard error rather than into Qt.
        std::fputs("vorn: an error could not be reported\n", stderr);
    }
}

} // namespace

ErrorDescription DescribeException(const std::exception& error) {
    if (const auto* e = dynamic_cast<const Exception*>(&error))
        return {e->className(), e->message(), dynamic_cast<const EAbort*>(e) != nullptr};
    return {QStringLiteral("Exception"), QString::fromUtf8(error.what()), false};
}

ErrorDescription DescribeException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return DescribeException(e);
    } catch (...) {
        return {QStringLiteral("Exception"),
                QStringLiteral("An unexpected error occurred that carries no message"), false};
    }
}

QString ErrorBoxText(const QString& message) {
    QString text = MaskPasswords(message);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

void HandleException(std::exception_ptr error) noexcept {
    if (!error)
        return;
    ErrorDescription d;
    try {
        d = DescribeException(error);
    } catch (...) {
        std::fputs("vorn: an error could not be reported\n", stderr);
        return;
    }
    report(d);
}

void ShowException(const std::exception& error) noexcept {
    ErrorDescription d;
    try {
        d = DescribeException(error);
    } catch (...) {
        std::fputs("vorn: an error could not be reported\n", stderr);
        return;
    }
    report(d);
}

void HandleCurrentException() noexcept {
    HandleException(std::current_exception());
}

} // namespace vorn
