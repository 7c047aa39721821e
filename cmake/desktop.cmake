# Kavora on the desktop: the emblem drawn by tools/makeart at each size desktops
# ask for (resources/icons), built into the program for its windows' icon, and
# an installed copy's menu entry with those icons, which `cmake --install`
# writes after the program is in its folder (tools/installdesktop.cpp): under
# <prefix>/share for a system prefix or with KAVORA_SYSTEM_MENU, otherwise into
# the installing person's data folder (XDG_DATA_HOME or ~/.local/share), below
# DESTDIR when set. The same tool, installed beside the program as
# kavora-menu, adds that copy to another person's menu and removes it.
option(KAVORA_SYSTEM_MENU "Install the menu entry for everyone, under <prefix>/share, whatever the prefix" OFF)
file(GLOB kv_emblem_images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/icons/emblem-*.png)
qt_add_resources(kv_startup kavora_icons
  PREFIX /icons
  BASE ${PROJECT_SOURCE_DIR}/resources/icons
  FILES ${kv_emblem_images})

install(TARGETS installdesktop RUNTIME DESTINATION .)
# Its own component, so that a test can write a copy's entry alone. A
# packager may also give KAVORA_SYSTEM_MENU to the install script itself
# (cmake -DKAVORA_SYSTEM_MENU=ON -P cmake_install.cmake).
install(CODE "if(NOT DEFINED KAVORA_SYSTEM_MENU)
    set(KAVORA_SYSTEM_MENU ${KAVORA_SYSTEM_MENU})
  endif()
  set(kv_menu_for)
  if(KAVORA_SYSTEM_MENU)
    set(kv_menu_for --system)
  endif()
  execute_process(
    COMMAND [==[$<TARGET_FILE:installdesktop>]==] \${kv_menu_for} \"\${CMAKE_INSTALL_PREFIX}\"
    COMMAND_ERROR_IS_FATAL ANY)"
  COMPONENT desktop)
