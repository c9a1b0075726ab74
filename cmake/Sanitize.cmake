# VORN_SANITIZE: every target of ours built with AddressSanitizer (LeakSanitizer included) and
# UndefinedBehaviorSanitizer. Undefined behaviour stops the program instead of printing and
# going on, so a test that hits it fails. Meant for a Debug build, where Q_ASSERT fires too.
# The test executables pick their runtime options (and the leak suppressions) up by themselves:
# see tests/support/SanitizerOptions.cpp.
if(VORN_SANITIZE)
    set(vorn_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer)
    add_compile_options(${vorn_sanitize_flags})
    add_link_options(${vorn_sanitize_flags})
endif()
