# The skin packed into the launcher: pictures (each also at 1.5x and 2x), game.ico and the window
# layouts. The main
# frame's layout names the portal's login page, so it is configured from the deployment settings;
# KORVANE_SKIN_DIR in the build tree then holds exactly the files of the resource pack.
set(KORVANE_SKIN_SOURCE_DIR ${CMAKE_SOURCE_DIR}/Assets/Skin)
set(KORVANE_SKIN_DIR ${CMAKE_BINARY_DIR}/Skin)

# The address goes into an XML attribute: escape what the layout reader would take as markup.
set(_login_url "${KORVANE_DEPLOY_PortalServer}/qe/webclient/")
foreach(_pair "&;&amp;" "<;&lt;" ">;&gt;" "\";&quot;")
  list(GET _pair 0 _from)
  list(GET _pair 1 _to)
  string(REPLACE "${_from}" "${_to}" _login_url "${_login_url}")
endforeach()
set(KORVANE_SKIN_LOGIN_URL "${_login_url}")
configure_file(${KORVANE_SKIN_SOURCE_DIR}/MainFrame.xml.in ${KORVANE_SKIN_DIR}/MainFrame.xml @ONLY)

file(GLOB _skin_pictures CONFIGURE_DEPENDS ${KORVANE_SKIN_SOURCE_DIR}/*.png)
foreach(_file IN LISTS _skin_pictures ITEMS
        ${KORVANE_SKIN_SOURCE_DIR}/SplashScreen.xml ${KORVANE_SKIN_SOURCE_DIR}/GameWindow.xml
        ${KORVANE_SKIN_SOURCE_DIR}/SpeedCap.xml
        ${KORVANE_SKIN_SOURCE_DIR}/game.ico)
  get_filename_component(_name ${_file} NAME)
  configure_file(${_file} ${KORVANE_SKIN_DIR}/${_name} COPYONLY)
endforeach()
