# kavora-foods' tests run the built program as a person runs it, on table sets
# they make (a zip through libzip), and read the list back through the store.
kv_test(test_foods foods kv_foods)
if(TARGET test_foods)
  add_dependencies(test_foods kavora-foods)
  target_compile_definitions(test_foods PRIVATE KAVORA_FOODS_EXECUTABLE="$<TARGET_FILE:kavora-foods>"
                             KAVORA_FOODS_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/foods")
endif()
