# Run by cpack once the package's files are in its staging folder: strips the
# programs the way Debian's own packaging tools do, removing the symbols and
# the compiler's comment and note sections (cpack's own stripping keeps those).
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/dialmere/Dialmere"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/dialmere/modules/*")
if(NOT programs)
    message(FATAL_ERROR "strip: no programs under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${programs})
    execute_process(COMMAND ${CPACK_DIALMERE_STRIP} --remove-section=.comment
                            --remove-section=.note ${program}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "strip: ${program} could not be stripped")
    endif()
endforeach()
