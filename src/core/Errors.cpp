/*
 * Converts the message to a std::string once, for std::exception::what().
 */
#include "core/Errors.h"

namespace vorn {

const char* Exception::what() const noexcept {
    if (m_what.empty())
        m_what = m_message.toStdString();
    return m_what.c_str();
}

} // namespace vorn
