# One place for the warning flags every target of ours gets.
add_library(vorn_warnings INTERFACE)
target_compile_options(vorn_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(VORN_WERROR)
    target_compile_options(vorn_warnings INTERFACE -Werror)
endif()

# Precompiled Qt headers keep the two-core builds short.
function(vorn_qt_pch target)
    target_precompile_headers(${target} PRIVATE <QString> <QStringList> <QList> <QVariant>)
endfunction()
