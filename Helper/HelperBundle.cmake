# The helper as the application carries it: signed as the helper's label (the
# installer checks that signature) and placed, with its signature, in the
# bundle's libexec folder beside the installer. Deferred to the end of this
# folder, when the KavrinHelper target exists whatever the order of part files.
function(kavrin_bundle_helper)
    kavrin_sign_executable(KavrinHelper IDENTIFIER "${KAVRIN_HELPER_LABEL}")
    add_custom_command(TARGET KavrinHelper POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/libexec/kavrin"
        COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:KavrinHelper>"
                "$<TARGET_FILE:KavrinHelper>.sig" "${CMAKE_BINARY_DIR}/libexec/kavrin/"
        VERBATIM)
    # As a target, so that an install with --strip strips it like the application.
    install(TARGETS KavrinHelper RUNTIME DESTINATION libexec/kavrin)
    install(FILES "$<TARGET_FILE:KavrinHelper>.sig" DESTINATION libexec/kavrin)
endfunction()
cmake_language(DEFER CALL kavrin_bundle_helper)
