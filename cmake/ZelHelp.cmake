# The target zel_help copies the help pages beside the programs.

file(GLOB_RECURSE help_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/help/*")
add_custom_command(
    OUTPUT "${PROJECT_BINARY_DIR}/help.stamp"
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "${PROJECT_SOURCE_DIR}/help" "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/help"
    COMMAND "${CMAKE_COMMAND}" -E touch "${PROJECT_BINARY_DIR}/help.stamp"
    DEPENDS ${help_files}
    COMMENT "Copying help pages")
add_custom_target(zel_help ALL DEPENDS "${PROJECT_BINARY_DIR}/help.stamp")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/help" DESTINATION lib/zel)
