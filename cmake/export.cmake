# kavora-export: a diary as CSV, installed beside the program. It reads the
# diary through the store and needs no display: Qt Core only, no widgets.
kv_sources(EXPORT_SRC src/export)
add_library(kv_export STATIC ${EXPORT_SRC} ${KV_EMPTY})
kv_include_root(kv_export platform/core common store export)
target_link_libraries(kv_export PUBLIC kv_store)

add_executable(kavora-export src/kavora_export.cpp)
target_link_libraries(kavora-export PRIVATE kv_export)
target_compile_definitions(kavora-export PRIVATE KAVORA_VERSION="${PROJECT_VERSION}")
install(TARGETS kavora-export RUNTIME DESTINATION "\${KV_PROGRAMS}")
