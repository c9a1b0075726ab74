/*
 * Checks that WaitCursor guards set the application override cursor for their scope and restore
 * the one before them on exit, whether nested or unwound by an exception.
 */
#include "widgets/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace vorn;

namespace {

// Reports the override cursor's shape, or the arrow when no override is set.
Qt::CursorShape Shown() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

} // namespace

TEST(WaitCursor, NestedGuardsRestoreTheCursorBeforeThem) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        WaitCursor outer;
        EXPECT_EQ(Shown(), Qt::WaitCursor);
        {
            // The SqlWait kind shows the busy cursor instead of the plain wait cursor.
            WaitCursor inner(WaitCursor::SqlWait);
            EXPECT_EQ(Shown(), Qt::BusyCursor);
        }
        EXPECT_EQ(Shown(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, RestoredWhenAnExceptionLeavesTheScope) {
    try {
        WaitCursor outer(WaitCursor::SqlWait);
        WaitCursor inner;
        throw std::runtime_error("server gone");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
