# kavora-export's tests run the built program as a person runs it, and set its
# tables beside what the daily log window shows.
kv_test(test_export export kv_startup)
if(TARGET test_export)
  add_dependencies(test_export kavora-export)
  target_compile_definitions(test_export PRIVATE KAVORA_EXPORT_EXECUTABLE="$<TARGET_FILE:kavora-export>")
  target_precompile_headers(test_export REUSE_FROM test_app)
endif()
