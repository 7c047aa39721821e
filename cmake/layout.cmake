# Where an installation puts Kavora's files. The prefix is given when it is
# installed (`cmake --install --prefix`), so this is decided then, by the
# install script, from that prefix:
# - a system prefix (/usr, /opt or any folder below them: /usr/local,
#   /usr/lib/kavora, /opt/kavora), or any prefix with KAVORA_SYSTEM_INSTALL,
#   is laid out as packages are: the programs in
#   <prefix>/bin, what they only read (pictures, the default food lists in
#   programData) in <prefix>/share/kavora, the menu entry and icons for
#   everyone under <prefix>/share. Nothing there is written once installed:
#   each person's diary is their own, in "$XDG_DATA_HOME/kavora"
#   (~/.local/share/kavora), made at their first start. The menu entry is
#   "kavora.desktop", as every packaged program's is named after it.
# - any other prefix is the application folder: the programs, "resources" and
#   "kavora Data" (the diary, with the default food lists in programData), as
#   scripts/run.sh installs into ~/Kavora; the menu entry goes into the
#   installing person's data folder.
# The programs tell the two apart by where they find themselves: an
# executable in <x>/bin with <x>/share/kavora/programData beside is laid out
# as a package (SpecialFolder::LaidOutAsPackage), so a staged copy (DESTDIR)
# runs as it will once installed.
#
# The install rules below this name their destinations through the variables
# this sets in the install script: KV_PROGRAMS, KV_SHARED (what is read),
# KV_LISTS (the default food lists), KV_DATA (the data folder the install
# makes, empty for a package) and KV_SYSTEM. A packager may also give
# KAVORA_SYSTEM_INSTALL to the install script itself
# (cmake -DKAVORA_SYSTEM_INSTALL=ON -P cmake_install.cmake).
# KAVORA_SYSTEM_MENU, its earlier name (it asked for the menu entry alone, which
# is only right with this layout), is still taken. KAVORA_APP_FOLDER, given to
# the install script the same way, asks for the application folder whatever
# the prefix: scripts/run.sh gives it, its KAVORA_HOME being one by definition
# (a /opt/kavora of its own keeps its diary in "/opt/kavora/kavora Data").
if(DEFINED KAVORA_SYSTEM_MENU AND NOT DEFINED KAVORA_SYSTEM_INSTALL)
  set(KAVORA_SYSTEM_INSTALL ${KAVORA_SYSTEM_MENU} CACHE BOOL "")
endif()
option(KAVORA_SYSTEM_INSTALL "Lay the installation out as packages are, whatever the prefix" OFF)
install(CODE "if(NOT DEFINED KAVORA_SYSTEM_INSTALL AND DEFINED KAVORA_SYSTEM_MENU)
    set(KAVORA_SYSTEM_INSTALL \${KAVORA_SYSTEM_MENU})
  endif()
  if(NOT DEFINED KAVORA_SYSTEM_INSTALL)
    set(KAVORA_SYSTEM_INSTALL ${KAVORA_SYSTEM_INSTALL})
  endif()
  # Slashes collapsed first (cmake_path takes \"//usr\" for a network name),
  # then \"..\" resolved: \"/usr/../srv/kavora\" is no system folder.
  string(REGEX REPLACE \"/+\" \"/\" kv_prefix \"\${CMAKE_INSTALL_PREFIX}\")
  cmake_path(SET kv_prefix NORMALIZE \"\${kv_prefix}\")
  if(NOT KAVORA_APP_FOLDER AND (KAVORA_SYSTEM_INSTALL OR kv_prefix MATCHES \"^/(usr|opt)(/.*)?$\"))
    set(KV_SYSTEM TRUE)
    set(KV_PROGRAMS bin)
    set(KV_SHARED share/kavora)
    set(KV_LISTS share/kavora/programData)
    set(KV_DATA)
  else()
    set(KV_SYSTEM FALSE)
    set(KV_PROGRAMS .)
    set(KV_SHARED .)
    set(KV_LISTS \"kavora Data/programData\")
    set(KV_DATA \"kavora Data\")
  endif()"
  ALL_COMPONENTS)
