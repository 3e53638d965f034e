# The Python module (pytest): its records against kestrix-cli's for the
# everyday fixtures, its errors, and many threads at once.
if(TARGET kestrix_python AND TARGET kestrix-cli)
  add_test(NAME python_module
           COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_SOURCE_DIR}/python/test_module.py)
  set_tests_properties(python_module PROPERTIES
    ENVIRONMENT "TZ=Europe/Berlin;PYTHONPATH=$<TARGET_FILE_DIR:kestrix_python>;KX_CLI=$<TARGET_FILE:kestrix-cli>;KX_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/everyday;PYTHONDONTWRITEBYTECODE=1"
    TIMEOUT 600)
endif()

# The shell completions against kestrix-cli --help.
if(TARGET kestrix-cli-completions)
  find_package(Python3 COMPONENTS Interpreter)
  add_test(NAME shell_completions
           COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_SOURCE_DIR}/python/test_completions.py)
  set_tests_properties(shell_completions PROPERTIES
    ENVIRONMENT "KX_CLI=$<TARGET_FILE:kestrix-cli>;KX_COMPLETIONS=${CMAKE_BINARY_DIR}/completions;PYTHONDONTWRITEBYTECODE=1"
    TIMEOUT 120)
endif()

# examples/dask_scan.py on a local Dask cluster (python3-distributed).
if(TARGET kestrix_python AND TARGET kestrix-cli)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import distributed" RESULT_VARIABLE kx_no_dask
                  OUTPUT_QUIET ERROR_QUIET)
  if(kx_no_dask EQUAL 0)
    add_test(NAME python_dask
             COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_CURRENT_SOURCE_DIR}/python/test_dask.py)
    set_tests_properties(python_dask PROPERTIES
      ENVIRONMENT "TZ=Europe/Berlin;PYTHONPATH=$<TARGET_FILE_DIR:kestrix_python>;KX_CLI=$<TARGET_FILE:kestrix-cli>;KX_FIXTURES=${CMAKE_CURRENT_SOURCE_DIR}/fixtures/everyday;PYTHONDONTWRITEBYTECODE=1"
      TIMEOUT 600)
  endif()
endif()
