# Kavora on the desktop: the emblem drawn by tools/makeart at each size desktops
# ask for (resources/icons), built into the program for its windows' icon, and
# an installed copy's menu entry with those icons, which `cmake --install`
# writes after the program is in its folder (tools/installdesktop.cpp): under
# <prefix>/share for a copy laid out as packages are (cmake/layout.cmake),
# otherwise into the installing person's data folder (XDG_DATA_HOME or
# ~/.local/share), below DESTDIR when set. The same tool, installed beside the
# program as kavora-menu, adds that copy to another person's menu and removes it.
file(GLOB kv_emblem_images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/icons/emblem-*.png)
qt_add_resources(kv_startup kavora_icons
  PREFIX /icons
  BASE ${PROJECT_SOURCE_DIR}/resources/icons
  FILES ${kv_emblem_images})

install(TARGETS installdesktop RUNTIME DESTINATION "\${KV_PROGRAMS}")
# Its own component, so that a test can write a copy's entry alone.
install(CODE "set(kv_menu_for)
  if(KV_SYSTEM)
    set(kv_menu_for --system)
  endif()
  execute_process(
    COMMAND [==[$<TARGET_FILE:installdesktop>]==] \${kv_menu_for} \"\${CMAKE_INSTALL_PREFIX}\"
    COMMAND_ERROR_IS_FATAL ANY)"
  COMPONENT desktop)
