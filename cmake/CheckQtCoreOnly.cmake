# Fails when a source of the non-visual layers includes a Qt header that is not part of QtCore
# (Qt Widgets, Qt GUI, or any other module): those layers must build and run without a
# QApplication. Run as a script:
#   cmake -DVORN_SOURCE_DIR=<root> -DVORN_QTCORE_INCLUDE_DIR=<.../QtCore> -P CheckQtCoreOnly.cmake
# and included at configure time with the same two variables set.
set(_layers core data server connection cli)
set(_offenders "")
foreach(_layer ${_layers})
    file(GLOB_RECURSE _files ${VORN_SOURCE_DIR}/src/${_layer}/*.h ${VORN_SOURCE_DIR}/src/${_layer}/*.cpp)
    foreach(_file ${_files})
        file(STRINGS ${_file} _includes REGEX "^[ \t]*#[ \t]*include[ \t]*<Q")
        foreach(_line ${_includes})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>.*$" "\\1" _header "${_line}")
            if(_header MATCHES "^(Qt[A-Za-z]+)/")
                # <QtCore/QString> names its module.
                set(_ok FALSE)
                if(CMAKE_MATCH_1 STREQUAL "QtCore")
                    set(_ok TRUE)
                endif()
            elseif(EXISTS ${VORN_QTCORE_INCLUDE_DIR}/${_header})
                set(_ok TRUE)
            else()
                set(_ok FALSE)
            endif()
            if(NOT _ok)
                file(RELATIVE_PATH _rel ${VORN_SOURCE_DIR} ${_file})
                list(APPEND _offenders "${_rel}: <${_header}>")
            endif()
        endforeach()
    endforeach()
endforeach()
if(_offenders)
    list(JOIN _offenders "\n  " _text)
    message(FATAL_ERROR "These non-visual sources include Qt headers outside QtCore "
                        "(Qt Widgets and Qt GUI belong to the GUI layers):\n  ${_text}")
endif()
