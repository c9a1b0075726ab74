# One place for the warning flags every target of ours gets.
add_library(vorn_warnings INTERFACE)
target_compile_options(vorn_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(VORN_WERROR)
    target_compile_options(vorn_warnings INTERFACE -Werror)
endif()

# Precompiled Qt headers only where ccache is absent: ccache cannot cache a compile that uses one,
# and a warm ccache rebuilds far faster than precompiled headers ever compile.
function(vorn_qt_pch target)
    if(NOT CCACHE_PROGRAM)
        target_precompile_headers(${target} PRIVATE <QString> <QStringList> <QList> <QVariant>)
    endif()
endfunction()
