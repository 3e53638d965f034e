# The shipped databases: grammar and coverage of the committed blocks, the
# validators' own checks, the conversion of magic tests into signatures, the
# header generator's data rules, the extension generator's layering rules,
# sample types found by the header block, and the extension blocks'
# identifying bytes held against the everyday fixtures.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME data_blocks_valid
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/gen/validate_blocks.py
                   ${CMAKE_SOURCE_DIR}/data/blocks
                   --min-extensions 6500 --min-headers 3000 --min-pe 1576)
  add_test(NAME data_validators_reject_broken_blocks
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/data/test_validators.py)
  add_test(NAME data_magic_conversion
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/data/test_magic_conversion.py)
  add_test(NAME data_extension_rules
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/data/test_extension_rules.py)
  add_test(NAME data_header_rules
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/data/test_header_rules.py)
  add_test(NAME data_everyday_idchrs
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/data/test_everyday_idchrs.py)
  add_test(NAME data_real_file_idchrs
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/data/test_real_file_idchrs.py)
  add_test(NAME data_shipped_header_samples
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/data/test_shipped_headers.py)
endif()
