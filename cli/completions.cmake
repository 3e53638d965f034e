# Shell completions for bash, zsh and fish, made at build time from the
# program's own --help text (cli/completions.py), so each option that --help
# lists is completed, and no other.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(Python3 COMPONENTS Interpreter)
endif()
if(Python3_Interpreter_FOUND AND NOT CMAKE_CROSSCOMPILING)
  set(KX_COMPLETIONS ${CMAKE_BINARY_DIR}/completions)
  add_custom_command(
    OUTPUT ${KX_COMPLETIONS}/kestrix-cli ${KX_COMPLETIONS}/_kestrix-cli ${KX_COMPLETIONS}/kestrix-cli.fish
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/completions.py ${KX_COMPLETIONS} $<TARGET_FILE:kestrix-cli>
    DEPENDS kestrix-cli ${CMAKE_CURRENT_SOURCE_DIR}/completions.py
    COMMENT "Shell completions from kestrix-cli --help" VERBATIM)
  add_custom_target(kestrix-cli-completions ALL
    DEPENDS ${KX_COMPLETIONS}/kestrix-cli ${KX_COMPLETIONS}/_kestrix-cli ${KX_COMPLETIONS}/kestrix-cli.fish)
  # Where bash-completion, Debian's zsh and fish look for them.
  install(FILES ${KX_COMPLETIONS}/kestrix-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  install(FILES ${KX_COMPLETIONS}/_kestrix-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  install(FILES ${KX_COMPLETIONS}/kestrix-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
endif()
