# kavora-foods: the USDA's FoodData Central tables into a user's food list,
# installed beside the program. Qt Core and the store only, no widgets; the
# zip is read in place through libzip (Debian libzip-dev).
# Found by hand: Debian's libzip CMake package also asks for the zip tools,
# which another package ships.
find_path(LIBZIP_INCLUDE_DIR zip.h)
find_library(LIBZIP_LIBRARY zip)
if(NOT LIBZIP_INCLUDE_DIR OR NOT LIBZIP_LIBRARY)
  message(FATAL_ERROR "libzip not found: scripts/deps.sh installs it (Debian libzip-dev)")
endif()
kv_sources(FOODS_SRC src/foods)
add_library(kv_foods STATIC ${FOODS_SRC} ${KV_EMPTY})
kv_include_root(kv_foods platform/core common store export foods)
target_include_directories(kv_foods PUBLIC ${LIBZIP_INCLUDE_DIR})
target_link_libraries(kv_foods PUBLIC kv_export ${LIBZIP_LIBRARY})

add_executable(kavora-foods src/kavora_foods.cpp)
target_link_libraries(kavora-foods PRIVATE kv_foods)
target_compile_definitions(kavora-foods PRIVATE KAVORA_VERSION="${PROJECT_VERSION}")
install(TARGETS kavora-foods RUNTIME DESTINATION "\${KV_PROGRAMS}")
