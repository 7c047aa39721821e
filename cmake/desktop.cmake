# Kavora on the desktop: the emblem drawn by tools/makeart at each size desktops
# ask for (resources/icons), built into the program for its windows' icon, and
# an installed copy's menu entry with those icons, which `cmake --install`
# writes into the person's data folder (XDG_DATA_HOME or ~/.local/share, below
# DESTDIR when set) after the program is in its folder.
file(GLOB kv_emblem_images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/icons/emblem-*.png)
qt_add_resources(kv_startup kavora_icons
  PREFIX /icons
  BASE ${PROJECT_SOURCE_DIR}/resources/icons
  FILES ${kv_emblem_images})

# Its own component, so that a test can write a copy's entry alone.
install(CODE "execute_process(
  COMMAND [==[$<TARGET_FILE:installdesktop>]==] \"\${CMAKE_INSTALL_PREFIX}\" [==[${PROJECT_SOURCE_DIR}/resources/icons]==]
  COMMAND_ERROR_IS_FATAL ANY)"
  COMPONENT desktop)
